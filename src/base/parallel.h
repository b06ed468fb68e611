// Threads for the stages of a load that run beside the caller: kept threads
// from a pool rather than new ones, and running two pieces of work at once.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace vt {

namespace parallel_detail {
struct Worker;
}

// A piece of work on a thread of the program's pool: used like a
// std::thread, but the thread is started once and kept for later work, since
// starting a thread costs more than the first milliseconds of a load on some
// machines. The work must not throw (as on a std::thread, that ends the
// program). A PooledThread still joinable when destroyed is joined.
class PooledThread {
 public:
  PooledThread() = default;
  explicit PooledThread(std::function<void()> work);
  PooledThread(PooledThread&& other) noexcept : worker_(std::exchange(other.worker_, nullptr)) {}
  PooledThread& operator=(PooledThread&& other) noexcept;
  ~PooledThread();

  bool joinable() const { return worker_ != nullptr; }
  // Waits for the work to end; the thread goes back to the pool.
  void join();

 private:
  parallel_detail::Worker* worker_ = nullptr;
};

// While it lives, the thread that made it (and ends it) keeps to the
// processor it is running on, and work given to the pool's threads meanwhile
// runs off that processor. For the span of a load on the window's thread:
// machines that pack busy threads onto as few processors as they can (some
// virtual ones do) otherwise wake a helper on the loading thread's own
// processor, where the two take turns while another processor idles. Does
// nothing where the process may use only one processor, or while another one
// lives.
class KeepProcessor {
 public:
  KeepProcessor();
  ~KeepProcessor();
  KeepProcessor(const KeepProcessor&) = delete;
  KeepProcessor& operator=(const KeepProcessor&) = delete;

  // Whether it took effect.
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// How many processors work given to the pool's threads may run on now:
// while a KeepProcessor lives, all of the process's but the kept one.
int helper_processors();

// How many processors the process may run on: a KeepProcessor's kept one and
// the helpers' together.
int process_processors();

// Starts threads in the pool now, up to `threads` idle ones, so that the
// first loads find them running.
void prepare_pooled_threads(int threads);

// Runs `beside` on a pooled thread while `here` runs on this one, and returns
// once both have. An exception from either is thrown again here (`here`'s
// first) after both have ended.
template <class Beside, class Here>
void run_in_parallel(Beside&& beside, Here&& here) {
  std::exception_ptr beside_failure, here_failure;
  {
    PooledThread thread([&] {
      try {
        std::forward<Beside>(beside)();
      } catch (...) {
        beside_failure = std::current_exception();
      }
    });
    try {
      std::forward<Here>(here)();
    } catch (...) {
      here_failure = std::current_exception();
    }
  }  // joined here
  if (here_failure) std::rethrow_exception(here_failure);
  if (beside_failure) std::rethrow_exception(beside_failure);
}

}  // namespace vt
