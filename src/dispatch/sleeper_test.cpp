#include "dispatch/sleeper.h"

#include <gtest/gtest.h>

#include <thread>

namespace vt {
namespace {

TEST(InterruptibleSleeper, AStopWakesALongPauseAndEveryLaterOne) {
  InterruptibleSleeper sleeper;
  EXPECT_TRUE(sleeper.sleep(std::chrono::milliseconds(1)));
  bool woke_with = true;
  std::thread worker([&] { woke_with = sleeper.sleep(std::chrono::hours(1)); });
  sleeper.request_stop();
  worker.join();  // would hang for an hour if the stop did not wake it
  EXPECT_FALSE(woke_with);
  EXPECT_TRUE(sleeper.stop_requested());
  EXPECT_FALSE(sleeper.sleep(std::chrono::hours(1)));
}

}  // namespace
}  // namespace vt
