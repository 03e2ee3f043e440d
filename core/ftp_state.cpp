#include "core/ftp_state.h"

std::atomic<bool> FtpBusy{false};
std::atomic<bool> FtpGetRunning{false};
std::atomic<bool> FtpPutRunning{false};
std::unique_ptr<TFtpTransferThread> FtpGetThread;
std::unique_ptr<TFtpTransferThread> FtpPutThread;
QDateTime FtpGetStart = QDateTime::currentDateTime();
QDateTime FtpPutStart = QDateTime::currentDateTime();

namespace {

bool watchdog(const QDateTime& now, std::atomic<bool>& running, const QDateTime& start,
              std::unique_ptr<TFtpTransferThread>& worker) {
  if (!running || !worker || start.msecsTo(now) <= kFtpWatchdogMs) return false;
  // The worker frees itself when its thread ends; it is no longer ours.
  worker.release()->Abandon();
  running = false;
  FtpBusy = false;
  return true;
}

}  // namespace

bool FtpWatchdogGet(const QDateTime& now) { return watchdog(now, FtpGetRunning, FtpGetStart, FtpGetThread); }

bool FtpWatchdogPut(const QDateTime& now) { return watchdog(now, FtpPutRunning, FtpPutStart, FtpPutThread); }

bool FtpTransferRunning() { return FtpBusy || FtpGetRunning || FtpPutRunning; }

void FreeFtpWorkers() {
  for (auto* worker : {&FtpPutThread, &FtpGetThread}) {
    if (!*worker) continue;
    (*worker)->Stop();
    worker->reset();
  }
}

void ResetFtpState() {
  FtpBusy = false;
  FtpGetRunning = false;
  FtpPutRunning = false;
  FtpGetThread.reset();
  FtpPutThread.reset();
  FtpGetStart = FtpPutStart = QDateTime::currentDateTime();
}
