// Entry point of the GUI tests: plain GoogleTest; each test builds its own Tk
// application (see app/gui_fixture.h), so listing the tests needs no display.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
