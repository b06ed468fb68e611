/*
 * Checks window placement against worked rectangles, mostly on a 1366x768 screen whose usable area
 * runs from y 40 to 728.
 */
#include "base/window_geometry.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// In the first case x is 100 + 600 - 300 = 400 and y is 100 + 500 - 250 = 350. In the second, y
// comes to 40 + 344 - 350 = 34 and is raised to 40 after the height is cut to 688.
TEST(WindowGeometry, CentredWindowsStayOnTheScreen) {
  const Rect laptop = usable_screen(1366, 768);
  EXPECT_EQ(laptop, (Rect{0, 40, 1366, 688}));
  struct Case {
    const char* why;
    Rect main;
    int width, height;
    Rect screen;
    Rect expected;
  } cases[] = {
      {"room enough: centred, halves rounded down", {100, 100, 1201, 1001}, 600, 500,
       usable_screen(1920, 1080), {400, 350, 600, 500}},
      {"taller than the screen: as tall as it, top at its top", {0, 40, 1200, 688}, 900, 700,
       laptop, {150, 40, 900, 688}},
      {"a main window partly off the screen pulls the child back onto it",
       {-300, -141, 1200, 1050}, 600, 500, laptop, {0, 134, 600, 500}},
      {"wider than the screen", {0, 40, 1366, 688}, 1400, 300, laptop, {0, 234, 1366, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centred_on(c.main, c.width, c.height, c.screen), c.expected) << c.why;
  }
}

// The room above the band is 560 - 10 - 40 = 510, which is the shortened height. A window 300 high
// fits whole and ends at 550, so its top is 250.
TEST(WindowGeometry, AWindowMovesOffABandAndShrinksToTheRoomLeft) {
  const Rect screen = usable_screen(1366, 768);  // y 40 to 728
  const Rect panel{83, 560, 1200, 150};          // y 560 to 710
  struct Case {
    const char* why;
    Rect window;
    Rect expected;
  } cases[] = {
      {"clear of the band already", {233, 40, 900, 400}, {233, 40, 900, 400}},
      {"beside the band", {1290, 300, 70, 400}, {1290, 300, 70, 400}},
      {"moved up and shortened to the room above", {233, 40, 900, 688}, {233, 40, 900, 510}},
      {"moved up whole when it fits", {233, 400, 900, 300}, {233, 250, 900, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clear_of(c.window, panel, screen, 250, 10), c.expected) << c.why;
  }
  // A band near the top leaves the room below it.
  const Rect high_panel{83, 60, 1200, 150};  // y 60 to 210
  // Only 60 - 10 - 40 = 10 pixels remain above, under the minimum of 250, while below there are
  // 728 - 220 = 508.
  EXPECT_EQ(clear_of({233, 40, 900, 688}, high_panel, screen, 250, 10),
            (Rect{233, 220, 900, 508}));
}

}  // namespace
}  // namespace vt
