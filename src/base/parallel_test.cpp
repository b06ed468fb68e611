#include "base/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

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

TEST(PooledThread, ThreadsAreKeptForLaterWorkAndMadeWhenAllAreBusy) {
  prepare_pooled_threads(1);
  std::thread::id first, second;
  PooledThread([&] { first = std::this_thread::get_id(); }).join();
  PooledThread([&] { second = std::this_thread::get_id(); }).join();
  EXPECT_NE(first, std::this_thread::get_id());
  EXPECT_EQ(first, second);  // the same kept thread, not a new one

  // Work that waits for other work: each gets a thread of its own.
  std::atomic<bool> inner_ran = false;
  PooledThread outer([&] { PooledThread([&] { inner_ran = true; }).join(); });
  outer.join();
  EXPECT_TRUE(inner_ran);

  // Moving hands the work over; joining the one it went to waits for it.
  std::atomic<bool> ended = false;
  PooledThread moved;
  {
    PooledThread slow([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ended = true;
    });
    moved = std::move(slow);
    EXPECT_FALSE(slow.joinable());
  }
  ASSERT_TRUE(moved.joinable());
  moved.join();
  EXPECT_TRUE(ended);
}

TEST(RunInParallel, NestedAndConcurrentCallsAllRun) {
  std::atomic<int> ran = 0;
  run_in_parallel([&] { run_in_parallel([&] { ++ran; }, [&] { ++ran; }); }, [&] { ++ran; });
  EXPECT_EQ(ran, 3);

  std::atomic<int> pieces = 0;
  {
    std::vector<std::jthread> callers;
    for (int i = 0; i < 4; ++i) {
      callers.emplace_back([&] {
        for (int k = 0; k < 50; ++k) run_in_parallel([&] { ++pieces; }, [&] { ++pieces; });
      });
    }
  }
  EXPECT_EQ(pieces, 4 * 50 * 2);
}

// The processors the calling thread may run on.
cpu_set_t processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// The processors of `threads` pooled threads that are all busy at once (more
// than the pool keeps, so that some are made while they are asked for).
std::vector<cpu_set_t> processors_of_busy_pooled_threads(int threads) {
  std::vector<cpu_set_t> seen(static_cast<size_t>(threads));
  std::latch all_busy(threads);
  std::vector<PooledThread> busy;
  for (int i = 0; i < threads; ++i) {
    busy.emplace_back([&, i] {
      seen[static_cast<size_t>(i)] = processors();
      all_busy.arrive_and_wait();
    });
  }
  for (PooledThread& t : busy) t.join();
  return seen;
}

TEST(KeepProcessor, KeepsTheCallerToItsProcessorAndPooledWorkOffIt) {
  const cpu_set_t before = processors();
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "this process may use one processor only";
  {
    KeepProcessor keep;
    ASSERT_TRUE(keep.active());
    const cpu_set_t mine = processors();
    ASSERT_EQ(CPU_COUNT(&mine), 1);
    EXPECT_TRUE(CPU_ISSET(sched_getcpu(), &mine));
    cpu_set_t others;
    CPU_XOR(&others, &before, &mine);

    for (const cpu_set_t& theirs : processors_of_busy_pooled_threads(6)) {
      EXPECT_TRUE(CPU_EQUAL(&theirs, &others));
    }
    cpu_set_t beside;
    run_in_parallel([&] { beside = processors(); }, [] {});
    EXPECT_TRUE(CPU_EQUAL(&beside, &others));

    KeepProcessor second;  // one at a time
    EXPECT_FALSE(second.active());
  }
  // All as it was: this thread, and the pooled ones, those made meanwhile too.
  const cpu_set_t after = processors();
  EXPECT_TRUE(CPU_EQUAL(&after, &before));
  for (const cpu_set_t& theirs : processors_of_busy_pooled_threads(6)) {
    EXPECT_TRUE(CPU_EQUAL(&theirs, &before));
  }
}

TEST(KeepProcessor, DoesNothingWhereOneProcessorIsAllowed) {
  std::jthread([] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    KeepProcessor keep;
    EXPECT_FALSE(keep.active());
    const cpu_set_t mine = processors();
    EXPECT_TRUE(CPU_EQUAL(&mine, &one));
  });
}

}  // namespace
}  // namespace vt
