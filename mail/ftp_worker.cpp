#include "mail/ftp_worker.h"

#include <QCoreApplication>
#include <set>

#include "core/log_thread.h"

namespace {
// Touched on the user-interface thread only.
std::set<TFtpWorker*>& liveWorkers() {
  static std::set<TFtpWorker*> workers;
  return workers;
}
}  // namespace

qint64 TFtpWorker::MaxSendSpeed = 0;
qint64 TFtpWorker::MaxRecvSpeed = 0;

TFtpWorker::TFtpWorker(Direction direction, SnapshotSource source)
    : direction_(direction), source_(std::move(source)) {
  liveWorkers().insert(this);
}

TFtpWorker::~TFtpWorker() {
  liveWorkers().erase(this);
  if (thread_.joinable()) {
    client_.Abort();
    thread_.join();
  }
}

bool TFtpWorker::Start() {
  if (thread_.joinable() && !ended_) return false;
  join();
  Snapshot s = source_ ? source_() : Snapshot{};
  mainLog_ = s.MainLog;
  std::atomic<bool>& running = direction_ == Get ? FtpGetRunning : FtpPutRunning;
  if (mainLog_)
    mainLog_(direction_ == Get ? QStringLiteral("Получение файлов ... ") : QStringLiteral("Отправка файлов ... "),
             ftpcolor::Notice);
  running = true;
  ended_ = false;
  client_.ResetAbort();
  client_.MaxSendSpeed = MaxSendSpeed;
  client_.MaxRecvSpeed = MaxRecvSpeed;
  const int current = ++run_;
  thread_ = std::thread([this, s = std::move(s), current]() mutable { run(std::move(s), current); });
  return true;
}

void TFtpWorker::run(Snapshot s, int current) {
  TFtpTransfer transfer(client_, s.FtpLog, s.MainLog);
  transfer.Options = s.Options;
  transfer.Abandoned = &abandoned_;
  bool ok = false;
  try {
    ok = direction_ == Get ? transfer.GetFiles(s.LocalFolder) : transfer.PutFiles(s.LocalFolder);
  } catch (...) {
    ok = false;
  }
  count_ = direction_ == Get ? transfer.ReceivedCount : transfer.SentCount;
  result_ = ok;
  ended_ = true;
  // The end is handled on the user-interface thread; a worker freed meanwhile drops it.
  QMetaObject::invokeMethod(this, [this, current] { ended(current); }, Qt::QueuedConnection);
}

void TFtpWorker::join() {
  if (thread_.joinable()) thread_.join();
}

void TFtpWorker::ended(int current) {
  if (current != run_ || !ended_) return;  // a later run has started
  join();
  if (abandoned_) {
    delete this;
    return;
  }
  std::atomic<bool>& running = direction_ == Get ? FtpGetRunning : FtpPutRunning;
  running = false;
  if (mainLog_)
    mainLog_(direction_ == Get ? QStringLiteral("Получение файлов завершено (%1).").arg(count_.load())
                               : QStringLiteral("Отправка файлов завершена (%1).").arg(count_.load()),
             ftpcolor::Notice);
  Q_EMIT Finished(result_, count_);
}

void TFtpWorker::Abort() { client_.Abort(); }

void TFtpWorker::Abandon() {
  abandoned_ = true;
  client_.Abort();
  // Nothing runs: no end will come to free it.
  if (!thread_.joinable()) deleteLater();
}

void TFtpWorker::Stop() {
  if (thread_.joinable() && !ended_) client_.Abort();
  join();
}

void TFtpWorker::AbortAndJoinAll() {
  for (TFtpWorker* w : liveWorkers()) w->Abort();
  for (TFtpWorker* w : liveWorkers()) w->join();
}
