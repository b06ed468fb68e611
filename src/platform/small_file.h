// Reading a small file whole, with a limit on its size.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"

namespace vt::platform {

// The bytes of the regular file at `path`, when it holds at most `max_bytes`.
// A larger file, a folder, a device or a pipe is refused without reading it
// whole (a pipe is never waited on). Errors are Spanish texts naming the file.
Result<std::string> read_small_file(const std::string& path, size_t max_bytes);

}  // namespace vt::platform
