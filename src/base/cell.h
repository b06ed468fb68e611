// One spreadsheet cell as read from a workbook.
#pragma once

#include <string>
#include <string_view>

#include "base/datetime.h"

namespace vt {

enum class CellType { kEmpty, kText, kNumber, kDateTime, kBoolean };

// Error cells (#N/A, #DIV/0!, ...) arrive as text. `text` points into the
// reader's buffers and is valid only while the row is being delivered.
struct CellRef {
  CellType type = CellType::kEmpty;
  std::string_view text;  // kText
  double number = 0;      // kNumber; kBoolean as 0 or 1
  DateTime date_time;     // kDateTime (a number shown with a date or time format)
};

// The text form of a cell: text as it is, whole numbers as their digits,
// other numbers in their shortest form, booleans "True"/"False",
// date-times "YYYY-mm-dd HH:MM:SS", empty as "".
std::string cell_text(const CellRef& cell);

}  // namespace vt
