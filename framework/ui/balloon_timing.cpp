#include "framework/ui/balloon_timing.h"

#include <algorithm>

int BalloonInterval(TAutoCloseMode mode, int timeOut, int promptLength, int titleLength) {
  switch (mode) {
    case TAutoCloseMode::acNone: return 0;
    case TAutoCloseMode::acAction: return 2000;
    case TAutoCloseMode::acTimeOut: return timeOut <= 500 ? 500 : timeOut;
    case TAutoCloseMode::acAutoCalc: return std::max(2000, 100 * (promptLength + titleLength));
  }
  return 0;
}

void BalloonTimer::Start(int intervalMs) {
  interval_ = intervalMs;
  start_ = clock_.now();
  enabled_ = true;
}
