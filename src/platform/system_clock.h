// The machine's local wall clock.
#pragma once

#include "base/clock.h"

namespace vt::platform {

class SystemClock final : public Clock {
 public:
  DateTime now() const override;
};

}  // namespace vt::platform
