// The line ending of text files this program writes: the platform's own.
#pragma once

#include <string_view>

namespace vt {

#if defined(_WIN32)
inline constexpr std::string_view kLineEnding = "\r\n";
#else
inline constexpr std::string_view kLineEnding = "\n";
#endif

}  // namespace vt
