#pragma once
// How often a long walk shows its progress. Repainting the progress window and processing the
// pending events cost more than a line of the walk, so they come at most once an interval of
// the clock: the first question is answered yes, then the first one an interval after the last
// yes. Reading the clock costs too, so it is read only at every step-th question. A clock set
// back answers yes at once, so that the window does not freeze.
#include <QDateTime>

#include "core/clock.h"

class ProgressPace {
 public:
  static constexpr qint64 kIntervalMs = 100;
  static constexpr int kStep = 16;

  explicit ProgressPace(const Clock& clock, qint64 intervalMs = kIntervalMs, int step = kStep)
      : clock_(&clock), interval_(intervalMs), step_(step < 1 ? 1 : step) {}

  // Whether the progress is to be shown now; a yes starts the next interval.
  bool Due();

 private:
  const Clock* clock_;
  qint64 interval_;
  int step_;
  int asked_ = 0;
  QDateTime last_;
};
