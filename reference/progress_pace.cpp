#include "reference/progress_pace.h"

bool ProgressPace::Due() {
  if (last_.isValid() && ++asked_ < step_) return false;
  asked_ = 0;
  const QDateTime now = clock_->now();
  if (last_.isValid() && now >= last_ && last_.msecsTo(now) < interval_) return false;
  last_ = now;
  return true;
}
