#include "base/parallel.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {
namespace parallel_detail {

// A kept thread and the one piece of work it may hold.
struct Worker {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> work;
  bool busy = false;  // work given and not yet ended
  std::thread thread;

  Worker() : thread([this] { run(); }) {}

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return busy; });
      std::function<void()> taken = std::move(work);
      lock.unlock();
      try {
        taken();
      } catch (...) {
        std::terminate();  // as an exception leaving a std::thread does
      }
      taken = nullptr;  // what the work holds goes before the caller hears it ended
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

void prepare_pooled_threads(int threads) {
  Pool::instance().prepare(threads > 0 ? static_cast<size_t>(threads) : 0);
}

}  // namespace vt
