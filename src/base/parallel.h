// Running two pieces of work at once, for the few stages of a load that split
// cleanly in two.
#pragma once

#include <exception>
#include <thread>
#include <utility>

namespace vt {

// Runs `beside` on a thread of its own while `here` runs on this one, and
// returns once both have. An exception from either is thrown again here
// (`here`'s first) after both have ended.
template <class Beside, class Here>
void run_in_parallel(Beside&& beside, Here&& here) {
  std::exception_ptr beside_failure, here_failure;
  {
    std::jthread thread([&] {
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
  }
  if (here_failure) std::rethrow_exception(here_failure);
  if (beside_failure) std::rethrow_exception(beside_failure);
}

}  // namespace vt
