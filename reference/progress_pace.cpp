#include "reference/progress_pace.h"

bool ProgressPace::Due() {
  const QDateTime now = clock_->now();
  if (last_.isValid() && now >= last_ && last_.msecsTo(now) < interval_) return false;
  last_ = now;
  return true;
}
