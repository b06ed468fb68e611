// Which number formats show a number as a date or a time.
#pragma once

#include <string_view>

namespace vt::platform::xlsx {

// The built-in formats with these ids show dates or times: 14-22 and 45-47.
bool is_builtin_date_format(int id);

// A custom format code shows a date or time when its first section has a day,
// month, year, hour or second part (d, m, y, h, s in either case) outside
// quoted text, brackets ("[Red]", "[$-409]") and escaped characters.
// "dd/mm/yyyy hh:mm" is one; "[Red]0.00" and "0.00\"d\"" are not.
bool is_date_format_code(std::string_view code);

}  // namespace vt::platform::xlsx
