#pragma once
#include <QList>
#include <optional>

#include "common/file_dialog.h"

namespace testsupport {

// Answers the project's file dialogs while it lives and records what they asked. Without an
// answer queued, a dialog is cancelled.
class FileDialogAnswerer {
 public:
  FileDialogAnswerer() { previous_ = SetFileDialogHandler([this](const FileDialogRequest& r) { return answer(r); }); }
  ~FileDialogAnswerer() { SetFileDialogHandler(std::move(previous_)); }
  FileDialogAnswerer(const FileDialogAnswerer&) = delete;
  FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

  void choose(const QString& fileName, int filterIndex = 1) { queue_.append(FileDialogResult{fileName, filterIndex}); }
  void cancel() { queue_.append(std::nullopt); }
  const QList<FileDialogRequest>& asked() const { return asked_; }

 private:
  std::optional<FileDialogResult> answer(const FileDialogRequest& r) {
    asked_.append(r);
    return queue_.isEmpty() ? std::nullopt : queue_.takeFirst();
  }
  QList<std::optional<FileDialogResult>> queue_;
  QList<FileDialogRequest> asked_;
  FileDialogHandler previous_;
};

}  // namespace testsupport
