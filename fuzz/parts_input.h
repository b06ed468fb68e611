// The input format of xlsx_parts_fuzzer: sheet, shared strings, styles and
// workbook properties, separated by kPartSeparator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt::platform::fuzzing {

inline constexpr std::string_view kPartSeparator = "\n#--#\n";

// Always four parts; missing ones are empty.
inline std::vector<std::string> split_parts(std::string_view input) {
  std::vector<std::string> parts;
  while (parts.size() < 3) {
    size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.emplace_back(input);
  parts.resize(4);
  return parts;
}

inline std::string join_parts(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartSeparator;
    out += parts[i];
  }
  return out;
}

}  // namespace vt::platform::fuzzing
