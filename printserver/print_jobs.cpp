#include "printserver/print_jobs.h"

#include <QMetaObject>
#include <atomic>

namespace brinly {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");

}  // namespace

void InterruptJobs() noexcept { interrupted.store(true); }
bool JobsInterrupted() noexcept { return interrupted.load(); }
void ResumeJobs() noexcept { interrupted.store(false); }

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
  // The print server ends: what waits is dropped with the rest at its end.
  if (running_ || queue_.isEmpty() || JobsInterrupted()) return;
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
