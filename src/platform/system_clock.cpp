/*
 * Turns the system's time, in whole seconds, into local civil time.
 */
#include "platform/system_clock.h"

#include <ctime>

namespace vt::platform {

DateTime SystemClock::now() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0; a leap second (60) becomes 59.
  auto dt = DateTime::from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
  return dt ? *dt : DateTime();
}

}  // namespace vt::platform
