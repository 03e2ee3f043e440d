#pragma once
// When a balloon tool-tip closes: its close mode gives an interval, and a timer over the
// injected clock says when it has passed. The balloon's window forwards ticks to it.
#include <QDateTime>

#include "core/clock.h"

enum class TAutoCloseMode { acNone, acAction, acTimeOut, acAutoCalc };

// The milliseconds until the close mode acts, 0 for acNone: acAction 2000; acTimeOut the
// time-out, but 500 for 500 or less; acAutoCalc 100 for each character of the prompt and the
// title, at least 2000.
int BalloonInterval(TAutoCloseMode mode, int timeOut, int promptLength, int titleLength);

class BalloonTimer {
 public:
  explicit BalloonTimer(const Clock& clock) : clock_(clock) {}
  void Start(int intervalMs);
  void Stop() { enabled_ = false; }
  bool Enabled() const { return enabled_; }
  int Interval() const { return interval_; }
  // The interval has passed since Start.
  bool Due() const { return enabled_ && start_.msecsTo(clock_.now()) >= interval_; }

 private:
  const Clock& clock_;
  QDateTime start_;
  int interval_ = 0;
  bool enabled_ = false;
};
