// Every reading of "now" goes through a Clock, so tests can choose the hour.
#pragma once

#include "base/datetime.h"

namespace vt {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local wall-clock time.
  virtual DateTime now() const = 0;
};

// A clock that shows whatever time it was last set to. Not thread-safe.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime now) : now_(now) {}
  DateTime now() const override { return now_; }
  void set(DateTime now) { now_ = now; }

 private:
  DateTime now_;
};

}  // namespace vt
