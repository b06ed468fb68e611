#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vt {
namespace {

TEST(RunInParallel, BothRunAndTheBesideOneOnItsOwnThread) {
  std::thread::id beside_id, here_id;
  run_in_parallel([&] { beside_id = std::this_thread::get_id(); },
                  [&] { here_id = std::this_thread::get_id(); });
  EXPECT_EQ(here_id, std::this_thread::get_id());
  EXPECT_NE(beside_id, std::thread::id());
  EXPECT_NE(beside_id, here_id);
}

TEST(RunInParallel, FailuresComeBackAfterBothHaveEnded) {
  std::atomic<bool> here_done = false, beside_done = false;
  auto fails = [] { throw std::runtime_error("beside"); };
  EXPECT_THROW(run_in_parallel(fails, [&] { here_done = true; }), std::runtime_error);
  EXPECT_TRUE(here_done);

  try {
    run_in_parallel(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          beside_done = true;
          throw std::logic_error("beside");
        },
        [] { throw std::runtime_error("here"); });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "here");  // this thread's failure first
  }
  EXPECT_TRUE(beside_done);  // waited for, not abandoned
}

}  // namespace
}  // namespace vt
