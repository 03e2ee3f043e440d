#pragma once
// The download and upload workers of the FTP transport. A worker runs its transfer on a
// thread of its own, with a client of its own and copies of what it needs that were taken on
// the user-interface thread when it started (the settings, the local folder, the owners' UNN
// codes); it touches no database, window or main data module. Its end is handled on the
// user-interface thread: the running flag is cleared and the count written to the main log.
//
// A worker is kept after its transfer ended and started again by RunTransfer, again on its own
// thread. The watchdog's Abandon aborts the transfer in flight: libcurl's progress callback
// ends it at once, the partial file is removed, and the worker frees itself when its thread
// has ended, leaving the flags alone.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/ftp_state.h"
#include "mail/ftp_client.h"
#include "mail/ftp_transfer.h"

class TSRxRTFLogThread;

class TFtpWorker : public QObject, public TFtpTransferThread {
  Q_OBJECT
 public:
  enum Direction { Get, Put };

  // What a run needs, taken on the user-interface thread before each run.
  struct Snapshot {
    TFtpOptions Options;
    QString LocalFolder;
    FtpLogLine FtpLog;
    FtpLogLine MainLog;
  };
  using SnapshotSource = std::function<Snapshot()>;

  TFtpWorker(Direction direction, SnapshotSource source);
  ~TFtpWorker() override;

  // Starts a run on a new thread: the flag set, "Получение файлов ... " (or the sending
  // twin) in the main log. False when a run is in progress.
  bool Start();

  void RunTransfer() override { Start(); }
  void Abandon() override;
  void Stop() override;

  // Aborts the transfer in flight; the run ends at once.
  void Abort();
  bool Running() const { return thread_.joinable() && !ended_; }
  // The count of the last run (files received or sent).
  int Count() const { return count_; }
  bool Result() const { return result_; }

  // Every worker that exists: the FTP window ends them all before its logs go.
  static void AbortAndJoinAll();
  // Speed limits of the transfers, bytes per second (0: none); tests slow them down.
  static qint64 MaxSendSpeed;
  static qint64 MaxRecvSpeed;

 Q_SIGNALS:
  void Finished(bool result, int count);

 private:
  void run(Snapshot snapshot, int run);
  void ended(int run);
  void join();

  Direction direction_;
  SnapshotSource source_;
  TFtpClient client_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> abandoned_{false};
  int run_ = 0;  // user-interface thread
  std::atomic<int> count_{0};
  std::atomic<bool> result_{false};
  FtpLogLine mainLog_;
};
