#include "core/change_delay.h"

#include <gtest/gtest.h>

namespace {

TEST(ChangeDelay, EveryChangeStartsTheDelayAgain) {
  ManualClock clock;
  TChangeDelay delay(clock, 3000);
  EXPECT_FALSE(delay.Expired()) << "nothing changed";
  delay.Restart();
  clock.advanceMs(2000);
  delay.Restart();
  clock.advanceMs(2000);
  EXPECT_FALSE(delay.Expired());
  clock.advanceMs(1000);
  EXPECT_TRUE(delay.Expired());
  EXPECT_FALSE(delay.Expired()) << "one report";
  delay.Restart();
  delay.Stop();
  clock.advanceMs(5000);
  EXPECT_FALSE(delay.Expired()) << "a stopped delay never runs out";
}

}  // namespace
