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

// The column (0-based) of a reference like "AB12". No value when it is not
// a reference; kMaxColumns or more when its column lies beyond XFD.
std::optional<uint32_t> parse_column(std::string_view reference);

// A positive whole number written in decimal digits (row numbers, indexes).
std::optional<uint64_t> parse_index(std::string_view text);

// A finite number as written in a value element, blanks around it allowed.
std::optional<double> parse_number(std::string_view text);

// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T14:30:00").
std::optional<DateTime> parse_iso_date_time(std::string_view text);

// Turns the text gathered from `from` on into the cell's text: decodes the
// `_xHHHH_` escapes and checks its length and encoding. Returns the reason
// when it cannot be a cell's text.
std::optional<std::string> finish_cell_text(std::string& buffer, size_t from);

}  // namespace vt::platform::xlsx
