// The cells of the sheet row being read from an .xls sheet, until a cell of
// a later row shows the row complete and passes it on to SheetRows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cell.h"
#include "platform/sheet_rows.h"

namespace vt::platform::xls {

class CellRow {
 public:
  explicit CellRow(SheetRows& rows) : rows_(rows) {}

  // Makes `row` (0-based) the row being read, passing on the one before when
  // `row` is later. False when `row` lies before the row being read (cells
  // out of order) or when SheetRows has asked to stop.
  bool move_to(uint32_t row);
  // The cell at `column` of the row being read, emptied; null when the
  // column lies beyond what SheetRows keeps.
  CellRef* cell(uint32_t column);
  // Sets the cell at `column` to a text that lives as long as the row (a
  // copy is kept); a text of no characters leaves the cell empty.
  void set_text(uint32_t column, std::string_view text);
  // Passes on the row being read, if any. False when SheetRows has asked to
  // stop.
  bool flush();
  uint32_t row() const { return row_; }

 private:
  struct Span {
    uint32_t start = 0;
    uint32_t length = 0;
    bool used = false;
  };

  SheetRows& rows_;
  bool open_ = false;
  uint32_t row_ = 0;
  std::vector<CellRef> cells_;
  std::vector<Span> spans_;  // per cell: where its copied text lies in arena_
  std::string arena_;
};

}  // namespace vt::platform::xls
