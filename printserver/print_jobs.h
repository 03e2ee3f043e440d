#pragma once
// The print server's jobs, one after another from the main loop. A job may wait in a modal
// window (a notice, the sheet choice, a message box), whose event loop delivers further calls:
// those are only queued here and start once the running job has ended, so that two jobs never
// share the state of the one main window.
#include <QObject>
#include <QQueue>
#include <functional>
#include <stdexcept>

namespace brinly {

// The running job was ended because the print server ends: what it waited for is ended too,
// and nothing of it is shown.
class EJobInterrupted : public std::runtime_error {
 public:
  EJobInterrupted() : std::runtime_error("the print server ends") {}
};

// Asks the running job to end: its long waits (the office program's conversion) end what they
// wait for and raise EJobInterrupted, and none starts until ResumeJobs. Safe in a signal
// handler.
void InterruptJobs() noexcept;
bool JobsInterrupted() noexcept;
void ResumeJobs() noexcept;

class PrintJobs : public QObject {
  Q_OBJECT
 public:
  using Job = std::function<void()>;

  explicit PrintJobs(QObject* parent = nullptr);

  // Queues the job; it starts from the main loop once the jobs before it have ended. A job
  // reports its own errors: whatever it still raises is dropped.
  void Add(Job job);
  // Drops the jobs that have not started.
  void Clear();
  bool Busy() const { return running_; }
  qsizetype Waiting() const { return queue_.size(); }

 Q_SIGNALS:
  void JobStarted();
  // A job has ended; the next one, if any, is already scheduled.
  void JobEnded();

 private:
  void schedule();
  void runNext();

  QQueue<Job> queue_;
  bool running_ = false;
  bool scheduled_ = false;
};

}  // namespace brinly
