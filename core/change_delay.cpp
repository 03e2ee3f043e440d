#include "core/change_delay.h"

void TChangeDelay::Restart() {
  due_ = clock_.now().addMSecs(delayMs_);
  pending_ = true;
}

bool TChangeDelay::Expired() {
  if (!pending_ || clock_.now() < due_) return false;
  pending_ = false;
  return true;
}
