#include "common/message_queue.h"

#include <QCoreApplication>
#include <QMutexLocker>

TMessageQueue MessageQueue;
TMessageQueueEvent MessageQueueEvent;

void TMessageQueue::Add(const QString& text, std::optional<int> kind) {
  QMutexLocker lock(&mutex_);
  lines_.append({text, kind});
}

int TMessageQueue::Count() const {
  QMutexLocker lock(&mutex_);
  return int(lines_.size());
}

int TMessageQueue::MainLogKind(std::optional<int> kind) {
  if (!kind) return 1;
  switch (*kind) {
    case 1: return 2;
    case 3: return 0;
    default: return 1;
  }
}

void TMessageQueue::SetSink(Sink sink) {
  QMutexLocker lock(&mutex_);
  sink_ = std::move(sink);
}

void TMessageQueue::Start() {
  {
    QMutexLocker lock(&mutex_);
    running_ = true;
  }
  signal();
}

void TMessageQueue::Stop() {
  QMutexLocker lock(&mutex_);
  running_ = false;
}

bool TMessageQueue::Running() const {
  QMutexLocker lock(&mutex_);
  return running_;
}

void TMessageQueue::signal() {
  QCoreApplication* app = QCoreApplication::instance();
  {
    QMutexLocker lock(&mutex_);
    if (!running_ || posted_ || !app) return;
    posted_ = true;
  }
  QMetaObject::invokeMethod(app, [this] { Drain(); }, Qt::QueuedConnection);
}

void TMessageQueue::Drain() {
  for (;;) {
    std::pair<QString, std::optional<int>> line;
    Sink sink;
    {
      QMutexLocker lock(&mutex_);
      if (lines_.isEmpty() || !sink_ || !running_) {
        posted_ = false;
        return;
      }
      line = lines_.takeFirst();
      sink = sink_;
    }
    sink(MainLogKind(line.second), line.first);
  }
}

void TMessageQueue::Reset() {
  QMutexLocker lock(&mutex_);
  lines_.clear();
  sink_ = nullptr;
  running_ = false;
  posted_ = false;
}

void TMessageQueueEvent::SetEvent() { MessageQueue.signal(); }

bool TMessageQueueEvent::Signalled() const {
  QMutexLocker lock(&MessageQueue.mutex_);
  return MessageQueue.posted_;
}
