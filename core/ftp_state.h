#pragma once
// The process-wide state of the FTP transport of the mail folders, shared by the FTP window's
// transfer workers, the main window's timer and its closing. One transfer runs at a time,
// admitted by FtpBusy; the flags are read and written from the workers' threads too, hence
// atomic. The first download and the first upload of a run go to worker threads that the
// main timer keeps after they end and starts again, each run on the worker's own thread.
#include <QDateTime>
#include <atomic>
#include <memory>

// A download or upload worker of the FTP transport.
class TFtpTransferThread {
 public:
  virtual ~TFtpTransferThread() = default;
  // Starts the worker's transfer routine once more, on the worker's own thread.
  virtual void RunTransfer() = 0;
  // Gives the transfer up without waiting for it: the worker stops at its next step, lets go
  // of its connection and of any half-received file, and frees itself once its thread has
  // ended. It must not touch the shared flags afterwards, which the watchdog has cleared
  // and a later transfer may have set again. The caller forgets the worker afterwards.
  virtual void Abandon() = 0;
  // Ends a worker that is idle (at closing); the object is freed by its owner afterwards.
  virtual void Stop() = 0;
};

// A download or upload is running.
extern std::atomic<bool> FtpBusy;
// A download or upload worker was started and has not finished.
extern std::atomic<bool> FtpGetRunning;
extern std::atomic<bool> FtpPutRunning;
// The workers the main timer started, kept after they finish; null at start.
extern std::unique_ptr<TFtpTransferThread> FtpGetThread;
extern std::unique_ptr<TFtpTransferThread> FtpPutThread;
// When the main timer last started a download or an upload (the watchdog's start).
extern QDateTime FtpGetStart;
extern QDateTime FtpPutStart;

// How long a transfer may run before the watchdog gives it up.
inline constexpr qint64 kFtpWatchdogMs = 5 * 60 * 1000;

// The watchdog of one direction: when its worker was started more than five minutes before
// now and is still running, the worker is abandoned and forgotten and its flag and FtpBusy
// are cleared. True when it gave a transfer up.
bool FtpWatchdogGet(const QDateTime& now);
bool FtpWatchdogPut(const QDateTime& now);

// Any transfer or worker is running.
bool FtpTransferRunning();
// Stops and frees the kept workers (upload first), at closing.
void FreeFtpWorkers();
// Back to the state at load, for tests.
void ResetFtpState();
