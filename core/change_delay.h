#pragma once
// A one-shot that every change starts again, over the injected clock: it runs out once
// nothing changed for its delay. Windows forward their timer ticks to Expired(), so that a
// run of changes (folder reports, row moves) is one piece of work after the last of them.
#include <QDateTime>

#include "core/clock.h"

class TChangeDelay {
 public:
  explicit TChangeDelay(const Clock& clock, qint64 delayMs) : clock_(clock), delayMs_(delayMs) {}
  qint64 DelayMs() const { return delayMs_; }
  void Restart();
  void Stop() { pending_ = false; }
  bool Pending() const { return pending_; }
  // True once, at the first look after the delay ran out.
  bool Expired();

 private:
  const Clock& clock_;
  qint64 delayMs_;
  QDateTime due_;
  bool pending_ = false;
};
