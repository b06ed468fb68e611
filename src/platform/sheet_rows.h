// What every sheet reader shares: turning the rows it finds into the calls
// SheetCallbacks promise (headings first, then rows of exactly one cell per
// heading, empty rows in the middle delivered, trailing empty rows not).
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "base/cell.h"
#include "platform/workbook.h"

namespace vt::platform {

class SheetRows {
 public:
  explicit SheetRows(const SheetCallbacks& callbacks) : callbacks_(callbacks) {}

  // How many columns (from the first) the reader must keep of the next row:
  // all of them until the headings are known, then one per heading.
  uint32_t column_limit() const {
    return has_headings_ ? static_cast<uint32_t>(empty_row_.size())
                         : std::numeric_limits<uint32_t>::max();
  }

  // Takes sheet row `number` (1-based, above every earlier one), cell i being
  // column i; missing columns are empty. The first row with a non-empty cell
  // gives the headings: one per column up to its last non-empty cell. Rows of
  // empty cells are held back until a later row shows they are not trailing.
  // Returns false once the headings callback has asked to stop.
  bool add_row(uint64_t number, std::span<const CellRef> cells);

  // The sheet ended. A sheet without any non-empty cell still gets its
  // (empty) headings.
  void finish();

  // Passes on how many rows the sheet says it holds: once, before any row.
  void size_hint(uint64_t rows) {
    if (hinted_ || has_headings_ || stopped_ || !callbacks_.on_size_hint) return;
    hinted_ = true;
    callbacks_.on_size_hint(rows);
  }

  // Passes on the block that shared texts of later rows lie in: once, before
  // any row.
  void shared_texts(SharedTextBlock texts) {
    if (shared_ || has_headings_ || stopped_ || !callbacks_.on_shared_texts) return;
    shared_ = true;
    callbacks_.on_shared_texts(std::move(texts));
  }

  bool stopped() const { return stopped_; }

 private:
  void take_headings(uint64_t number, std::span<const CellRef> cells);

  const SheetCallbacks& callbacks_;
  bool has_headings_ = false;
  bool hinted_ = false;
  bool shared_ = false;
  bool stopped_ = false;
  uint64_t last_delivered_ = 0;  // sheet row number of the last row delivered
  std::vector<CellRef> empty_row_;
  std::vector<CellRef> row_;
};

}  // namespace vt::platform
