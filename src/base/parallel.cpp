#include "base/parallel.h"

#include <sched.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {
namespace parallel_detail {
namespace {

// Where the pool's threads may run, as a KeepProcessor has it.
class Placement {
 public:
  static Placement& instance() {
    static Placement* placement = new Placement;
    return *placement;
  }

  // Keeps the calling thread to the processor it is running on; false if it
  // cannot or another thread keeps one already.
  bool keep() {
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < 2) return false;
    const int cpu = sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &mine)) return false;
    std::lock_guard lock(mutex_);
    if (kept_) return false;
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    if (sched_setaffinity(0, sizeof only, &only) != 0) return false;
    kept_ = true;
    normal_ = mine;
    has_normal_ = true;
    helpers_ = mine;
    CPU_CLR(cpu, &helpers_);
    return true;
  }

  // How many processors the pool's threads may work on now.
  int helper_processors() {
    std::lock_guard lock(mutex_);
    if (kept_) return CPU_COUNT(&helpers_);
    cpu_set_t mine;
    return sched_getaffinity(0, sizeof mine, &mine) == 0 ? CPU_COUNT(&mine) : 1;
  }

  int process_processors() {
    std::lock_guard lock(mutex_);
    if (kept_) return CPU_COUNT(&normal_);
    cpu_set_t mine;
    return sched_getaffinity(0, sizeof mine, &mine) == 0 ? CPU_COUNT(&mine) : 1;
  }

  // The keeping thread's processors back as they were.
  void release() {
    std::lock_guard lock(mutex_);
    kept_ = false;
    sched_setaffinity(0, sizeof normal_, &normal_);
  }

  // A pooled thread about to work: off the kept processor while one is kept.
  // Whether it was moved.
  bool move_off_kept() {
    std::lock_guard lock(mutex_);
    return kept_ && sched_setaffinity(0, sizeof helpers_, &helpers_) == 0;
  }

  // A pooled thread whose work has ended, or a new one (which took the
  // processors of the thread that made it, perhaps one keeping to its own):
  // back on the processors the program had.
  void move_back() {
    std::lock_guard lock(mutex_);
    if (has_normal_) sched_setaffinity(0, sizeof normal_, &normal_);
  }

 private:
  std::mutex mutex_;
  bool kept_ = false;
  bool has_normal_ = false;
  cpu_set_t normal_;   // the keeping thread's processors before it kept to one
  cpu_set_t helpers_;  // those, but the one kept
};

}  // namespace

// A kept thread and the one piece of work it may hold.
struct Worker {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> work;
  bool busy = false;  // work given and not yet ended
  std::thread thread;

  Worker() : thread([this] { run(); }) {}

  void run() {
    Placement::instance().move_back();
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return busy; });
      std::function<void()> taken = std::move(work);
      lock.unlock();
      const bool moved = Placement::instance().move_off_kept();
      try {
        taken();
      } catch (...) {
        std::terminate();  // as an exception leaving a std::thread does
      }
      taken = nullptr;  // what the work holds goes before the caller hears it ended
      if (moved) Placement::instance().move_back();
      lock.lock();
      busy = false;
      changed.notify_all();
    }
  }
};

namespace {

// Idle workers are handed out and given back; a worker is made when none is
// idle, so the pool holds as many as were ever busy at once. It lives as long
// as the program: its threads wait on their own between loads and are ended
// with the process, never joined at exit.
class Pool {
 public:
  static Pool& instance() {
    static Pool* pool = new Pool;
    return *pool;
  }

  Worker* take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        Worker* w = idle_.back();
        idle_.pop_back();
        return w;
      }
    }
    return make();
  }

  void give_back(Worker* w) {
    std::lock_guard lock(mutex_);
    idle_.push_back(w);
  }

  void prepare(size_t threads) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (idle_.size() >= threads) return;
      }
      give_back(make());
    }
  }

 private:
  Worker* make() {
    auto w = std::make_unique<Worker>();
    std::lock_guard lock(mutex_);
    return all_.emplace_back(std::move(w)).get();
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> all_;
  std::vector<Worker*> idle_;
};

}  // namespace
}  // namespace parallel_detail

using parallel_detail::Pool;

int helper_processors() {
  return parallel_detail::Placement::instance().helper_processors();
}

int process_processors() {
  return parallel_detail::Placement::instance().process_processors();
}

PooledThread::PooledThread(std::function<void()> work) : worker_(Pool::instance().take()) {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->work = std::move(work);
    worker_->busy = true;
  }
  worker_->changed.notify_all();
}

PooledThread& PooledThread::operator=(PooledThread&& other) noexcept {
  if (this != &other) {
    if (joinable()) join();
    worker_ = std::exchange(other.worker_, nullptr);
  }
  return *this;
}

PooledThread::~PooledThread() {
  if (joinable()) join();
}

void PooledThread::join() {
  {
    std::unique_lock lock(worker_->mutex);
    worker_->changed.wait(lock, [&] { return !worker_->busy; });
  }
  Pool::instance().give_back(std::exchange(worker_, nullptr));
}

KeepProcessor::KeepProcessor() : active_(parallel_detail::Placement::instance().keep()) {}

KeepProcessor::~KeepProcessor() {
  if (active_) parallel_detail::Placement::instance().release();
}

void prepare_pooled_threads(int threads) {
  Pool::instance().prepare(threads > 0 ? static_cast<size_t>(threads) : 0);
}

}  // namespace vt
