// Reading the values and references written in a sheet's cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/datetime.h"

namespace vt::platform::xlsx {

inline constexpr uint32_t kMaxColumns = 16384;  // A..XFD
inline constexpr uint32_t kMaxRows = 1048576;
inline constexpr size_t kMaxCellCharacters = 32767;
// Bytes of cell text gathered before its escapes are decoded: enough for the
// longest text written wholly in `_xHHHH_` escapes.
inline constexpr size_t kMaxRawCellBytes = kMaxCellCharacters * 7;
// The failure of a cell whose text is longer than either limit.
inline constexpr const char* kCellTooLong = "texto de celda de más de 32.767 caracteres";

// The two below run for nearly every cell of a sheet; they are defined here
// so that their results stay in registers rather than pass through memory.

// The column (0-based) of a reference like "AB12". No value when it is not
// a reference; kMaxColumns or more when its column lies beyond XFD.
[[gnu::always_inline]] inline std::optional<uint32_t> parse_column(std::string_view reference) {
  size_t letters = 0;
  uint32_t column = 0;
  while (letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z') {
    // Past three letters the column is beyond XFD whatever follows.
    if (letters < 4) column = column * 26 + static_cast<uint32_t>(reference[letters] - 'A' + 1);
    ++letters;
  }
  if (letters == 0 || letters == reference.size()) return std::nullopt;
  for (size_t i = letters; i < reference.size(); ++i) {
    if (reference[i] < '0' || reference[i] > '9') return std::nullopt;
  }
  if (letters > 3) return kMaxColumns;
  return column - 1;
}

// A positive whole number written in decimal digits (row numbers, indexes).
[[gnu::always_inline]] inline std::optional<uint64_t> parse_index(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    return static_cast<uint64_t>(text[0] - '0');
  }
  if (text.empty() || text.size() > 18) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// A finite number as written in a value element, blanks around it allowed.
std::optional<double> parse_number(std::string_view text);

// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T14:30:00").
std::optional<DateTime> parse_iso_date_time(std::string_view text);

// Turns the text gathered from `from` on into the cell's text: decodes the
// `_xHHHH_` escapes and checks its length and encoding. Returns the reason
// when it cannot be a cell's text.
std::optional<std::string> finish_cell_text(std::string& buffer, size_t from);

// What finish_cell_text checks, for a text with no escape in it ("_x"): the
// reason it cannot be a cell's text, or nothing.
std::optional<std::string> check_cell_text(std::string_view text);

}  // namespace vt::platform::xlsx
