// Bringing a window to the front.
#include "common/foreground.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "tools/testsupport/testsupport.h"

namespace {

TEST(ForceForegroundWindow, RestoresAMinimisedWindowAndActivatesIt) {
  testsupport::EnsureApplication();
  QWidget window;
  window.showMinimized();
  const bool active = ForceForegroundWindow(&window);
  EXPECT_FALSE(window.isMinimized());
  EXPECT_EQ(active, window.isActiveWindow());
  EXPECT_FALSE(ForceForegroundWindow(nullptr));
}

}  // namespace
