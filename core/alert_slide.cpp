#include "core/alert_slide.h"

AlertSlide::AlertSlide(const Clock& clock, QSize screen, QSize window, int showSeconds)
    : clock_(clock), screen_(screen), geometry_(QPoint(0, 0), window), showSeconds_(showSeconds) {}

void AlertSlide::Step() {
  if (StopLoop) return;
  const int w = screen_.width();
  if (!visible_) {
    // Placed by the height it was sized to, then shown 30 pixels high.
    geometry_.moveTop(screen_.height() - geometry_.height() - 10);
    geometry_.moveLeft(w + 1);
    geometry_.setHeight(30);
    visible_ = true;
    Appearing = true;
    SlidingOut = false;
  }
  if (!SlidingOut && geometry_.left() > restLeft()) {
    geometry_.moveLeft(qMax(geometry_.left() - kStep, restLeft()));
    return;
  }
  if (!SlidingOut) {
    if (!rested_) {
      rested_ = true;
      HideTime = clock_.now().addSecs(showSeconds_);
      Appearing = false;
    }
    if (clock_.now() > HideTime) SlidingOut = true;
    return;
  }
  if (geometry_.left() > w - kStep) {
    geometry_.moveLeft(w + 1);
    Done = true;
    StopLoop = true;
  } else {
    geometry_.moveLeft(geometry_.left() + kStep);
  }
}
