/*
 * Turns a cell into text of its own by switching on its type, so the result stays valid after the
 * row's buffers are gone.
 */
#include "base/cell.h"

#include "base/text.h"

namespace vt {

std::string cell_text(const CellRef& cell) {
  switch (cell.type) {
    case CellType::kEmpty: return {};
    case CellType::kText: return std::string(cell.text);
    case CellType::kNumber: return number_text(cell.number);
    case CellType::kBoolean: return cell.number != 0 ? "True" : "False";
    case CellType::kDateTime: return cell.date_time.format("%Y-%m-%d %H:%M:%S");
  }
  return {};
}

}  // namespace vt
