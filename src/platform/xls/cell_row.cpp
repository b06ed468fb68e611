#include "platform/xls/cell_row.h"

namespace vt::platform::xls {

bool CellRow::move_to(uint32_t row) {
  if (open_ && row == row_) return true;
  if (open_ && row < row_) return false;
  if (!flush()) return false;
  open_ = true;
  row_ = row;
  return true;
}

CellRef* CellRow::cell(uint32_t column) {
  if (column >= rows_.column_limit()) return nullptr;
  if (column >= cells_.size()) {
    cells_.resize(column + 1);
    spans_.resize(column + 1);
  }
  spans_[column] = Span{};
  cells_[column] = CellRef{};
  return &cells_[column];
}

void CellRow::set_text(uint32_t column, std::string_view text) {
  CellRef* slot = cell(column);
  if (slot == nullptr || text.empty()) return;
  slot->type = CellType::kText;
  spans_[column] = Span{static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(text.size()), true};
  arena_.append(text);
}

bool CellRow::flush() {
  if (!open_) return !rows_.stopped();
  open_ = false;
  // Views into the arena only now that it has stopped growing.
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (spans_[i].used) cells_[i].text = std::string_view(arena_).substr(spans_[i].start, spans_[i].length);
  }
  const bool more = rows_.add_row(uint64_t{row_} + 1, cells_);
  cells_.clear();
  spans_.clear();
  arena_.clear();
  return more;
}

}  // namespace vt::platform::xls
