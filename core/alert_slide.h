#pragma once
// The movement of a sliding notice: it appears just off the right edge of the screen near
// its bottom, slides in by 25 pixels a pass, rests for its seconds and slides out again.
// One Step() is one pass of the slide; the window applies Geometry() after each.
#include <QDateTime>
#include <QRect>
#include <QSize>

#include "core/clock.h"

class AlertSlide {
 public:
  static constexpr int kStep = 25;

  AlertSlide(const Clock& clock, QSize screen, QSize window, int showSeconds);

  void Step();
  // Ends the slide at once (a click, the close picture, the window closed).
  void Stop() { StopLoop = true; }

  QRect Geometry() const { return geometry_; }
  bool Visible() const { return visible_; }

  bool Appearing = false;
  bool SlidingOut = false;
  bool StopLoop = false;
  bool Done = false;
  QDateTime HideTime;

 private:
  int restLeft() const { return screen_.width() - geometry_.width(); }

  const Clock& clock_;
  QSize screen_;
  QRect geometry_;
  int showSeconds_;
  bool visible_ = false;
  bool rested_ = false;
};
