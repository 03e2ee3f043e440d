// The pace of a walk's progress: the first step shows, then the first one an interval after
// the last shown, and a clock set back shows at once; the clock is read at every step-th
// question only.
#include <gtest/gtest.h>

#include "reference/progress_pace.h"

namespace {

TEST(ProgressPace, ShowsTheFirstStepThenOnceAnInterval) {
  ManualClock clock;
  ProgressPace pace(clock, 100, 1);
  struct Step {
    qint64 advanceMs;
    bool due;
  };
  const Step steps[] = {
      {0, true},    // the first step
      {0, false},   // the same moment
      {99, false},  // within the interval
      {1, true},    // the interval has passed
      {150, true},  // long after: once, not once per interval missed
      {0, false},
      {100, true},
      {-5000, true},  // the clock set back
      {1, false},     // the interval counts from there
      {99, true},
  };
  int i = 0;
  for (const Step& s : steps) {
    clock.advanceMs(s.advanceMs);
    EXPECT_EQ(pace.Due(), s.due) << "step " << i;
    ++i;
  }
}

TEST(ProgressPace, ReadsTheClockAtEveryStepthQuestionOnly) {
  ManualClock clock;
  ProgressPace pace(clock, 100, 4);
  EXPECT_TRUE(pace.Due()) << "the first question reads the clock";
  clock.advanceMs(500);
  EXPECT_FALSE(pace.Due());
  EXPECT_FALSE(pace.Due());
  EXPECT_FALSE(pace.Due());
  EXPECT_TRUE(pace.Due()) << "the fourth question after it";
  EXPECT_FALSE(pace.Due());
  EXPECT_FALSE(pace.Due());
  EXPECT_FALSE(pace.Due());
  EXPECT_FALSE(pace.Due()) << "read, but within the interval";
  clock.advanceMs(100);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pace.Due());
  EXPECT_TRUE(pace.Due());
}

}  // namespace
