#pragma once
// A pause of a given length on the injected clock: the time is up when the clock has moved
// that far, or when the pauses themselves add up to it (a clock that a test holds still).
// The default pause sleeps a slice and lets the events of the thread run.
#include <functional>

#include "core/clock.h"

class ClockWait {
 public:
  explicit ClockWait(const Clock& clock, std::function<void(int ms)> pause = {}, int sliceMs = 50)
      : clock_(clock), pause_(std::move(pause)), sliceMs_(sliceMs) {}
  void Wait(int ms) const;

 private:
  const Clock& clock_;
  std::function<void(int ms)> pause_;
  int sliceMs_;
};
