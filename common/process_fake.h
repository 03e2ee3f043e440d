#pragma once
// A process layer for tests: records every call and answers with preset results. It installs
// itself while it lives.
#include "common/process.h"

class RecordingProcessLayer : public ProcessLayer {
 public:
  struct Call {
    QString kind;  // "run", "start", "open", "show"
    QString program;
    QStringList arguments;
    QString folder;
  };

  RecordingProcessLayer() : previous_(SetProcessLayer(this)) {}
  ~RecordingProcessLayer() override { SetProcessLayer(previous_); }
  RecordingProcessLayer(const RecordingProcessLayer&) = delete;
  RecordingProcessLayer& operator=(const RecordingProcessLayer&) = delete;

  ProcessResult runAndWait(const QString& program, const QStringList& arguments, int,
                           const std::function<void(qint64)>& onSlice) override {
    calls.append({QStringLiteral("run"), program, arguments, {}});
    if (runResult.started && onSlice)
      for (int i = 0; i < slicesBeforeEnd; ++i) onSlice(4242);
    return runResult;
  }
  bool startDetached(const QString& program, const QStringList& arguments, const QString& folder, int* error,
                     qint64* pid = nullptr) override {
    calls.append({QStringLiteral("start"), program, arguments, folder});
    if (error) *error = startError;
    if (pid) *pid = startError == 0 ? 4242 : 0;
    return startError == 0;
  }
  QList<ProcessEntry> processList() override { return entries; }
  bool openWithDefault(const QString& path) override {
    calls.append({QStringLiteral("open"), path, {}, {}});
    return openSucceeds;
  }
  bool showInFileManager(const QString& path) override {
    calls.append({QStringLiteral("show"), path, {}, {}});
    return openSucceeds;
  }

  QList<Call> calls;
  ProcessResult runResult{true, 0, 0, false};
  int slicesBeforeEnd = 0;
  int startError = 0;
  bool openSucceeds = true;
  QList<ProcessEntry> entries;

 private:
  ProcessLayer* previous_;
};
