#pragma once
// A process layer for tests: records every call and answers with preset results. It installs
// itself while it lives.
#include "common/process.h"

class RecordingProcessLayer : public ProcessLayer {
 public:
  struct Call {
    QString kind;  // "run", "start", "open", "show", "end"
    QString program;
    QStringList arguments;
    QString folder;
    qint64 pid = 0;      // the id a start handed out (0 for a start that failed), the id ended
    bool group = false;  // a run in a process group of its own, the end of a whole group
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
  ProcessResult runInOwnGroupAndWait(const QString& program, const QStringList& arguments, int,
                                     const std::function<void(qint64)>& onSlice) override {
    calls.append({QStringLiteral("run"), program, arguments, {}, 0, true});
    if (runResult.started && onSlice)
      for (int i = 0; i < slicesBeforeEnd; ++i) onSlice(4242);
    return runResult;
  }
  bool endProcess(qint64 pid, bool group, int) override {
    calls.append({QStringLiteral("end"), {}, {}, {}, pid, group});
    return true;
  }
  bool startDetached(const QString& program, const QStringList& arguments, const QString& folder, int* error,
                     qint64* pid = nullptr) override {
    const qint64 id = startError == 0 ? nextPid : 0;
    calls.append({QStringLiteral("start"), program, arguments, folder, id});
    if (error) *error = startError;
    if (pid) *pid = id;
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
  qint64 nextPid = 4242;  // the id every successful start hands out
  bool openSucceeds = true;
  QList<ProcessEntry> entries;

 private:
  ProcessLayer* previous_;
};
