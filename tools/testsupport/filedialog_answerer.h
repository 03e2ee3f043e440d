#pragma once
#include <QList>

#include "common/filedialog.h"

namespace testsupport {

// Answers the project's file dialogs while it lives and records what they asked. Without an
// answer queued, a dialog is cancelled.
class FileDialogAnswerer {
 public:
  FileDialogAnswerer() { previous_ = SetFileDialogHandler([this](const FileDialogRequest& r) { return answer(r); }); }
  ~FileDialogAnswerer() { SetFileDialogHandler(std::move(previous_)); }
  FileDialogAnswerer(const FileDialogAnswerer&) = delete;
  FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

  void choose(const QString& fileName, int filterIndex = 1) { queue_.append(FileDialogAnswer{true, fileName, filterIndex}); }
  void cancel() { queue_.append(FileDialogAnswer{}); }
  const QList<FileDialogRequest>& asked() const { return asked_; }

 private:
  FileDialogAnswer answer(const FileDialogRequest& r) {
    asked_.append(r);
    return queue_.isEmpty() ? FileDialogAnswer{} : queue_.takeFirst();
  }
  QList<FileDialogAnswer> queue_;
  QList<FileDialogRequest> asked_;
  FileDialogHandler previous_;
};

}  // namespace testsupport
