#include "dispatch/sleeper.h"

namespace vt {

bool InterruptibleSleeper::sleep(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !wake_.wait_for(lock, duration, [this] { return stopped_.load(); });
}

void InterruptibleSleeper::request_stop() {
  {
    // Set under the lock, so that a sleeper between its check and its wait
    // cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_.store(true);
  }
  wake_.notify_all();
}

}  // namespace vt
