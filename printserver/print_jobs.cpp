#include "printserver/print_jobs.h"

#include <QMetaObject>

namespace brinly {

PrintJobs::PrintJobs(QObject* parent) : QObject(parent) {}

void PrintJobs::Add(Job job) {
  queue_.enqueue(std::move(job));
  schedule();
}

void PrintJobs::Clear() { queue_.clear(); }

void PrintJobs::schedule() {
  if (running_ || scheduled_ || queue_.isEmpty()) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, &PrintJobs::runNext, Qt::QueuedConnection);
}

void PrintJobs::runNext() {
  scheduled_ = false;
  if (running_ || queue_.isEmpty()) return;
  const Job job = queue_.dequeue();
  running_ = true;
  Q_EMIT JobStarted();
  try {
    job();
  } catch (...) {
    // Nothing may leave a job into the event loop.
  }
  running_ = false;
  schedule();
  Q_EMIT JobEnded();
}

}  // namespace brinly
