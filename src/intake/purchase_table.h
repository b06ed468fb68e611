// The purchase table `df_compras`: named columns, one row per purchase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/cell.h"

namespace vt {

// Cells keep the kinds a workbook gives them (text, number, date-time,
// boolean, empty). Storage is compact so that a million rows fit easily: each
// cell is 16 bytes and texts live in an append-only arena of large chunks, so
// nothing is allocated per cell and nothing already stored ever moves.
//
// A table is plain data: copyable, movable, compared cell by cell (texts by
// content). Not thread-safe for concurrent appends.
class PurchaseTable {
 public:
  PurchaseTable() = default;
  explicit PurchaseTable(std::vector<std::string> headings);

  const std::vector<std::string>& headings() const { return headings_; }
  size_t column_count() const { return headings_.size(); }
  size_t row_count() const { return rows_; }
  bool empty() const { return rows_ == 0; }

  // The first column whose heading is exactly `heading`.
  std::optional<size_t> column(std::string_view heading) const;

  // The cell at (row, column); both must be in range. Its text points into the
  // table and stays valid while the table lives (appends never move texts).
  CellRef cell(size_t row, size_t column) const;

  // Appends a row, copying its texts. `cells` holds the row's cells in column
  // order; missing trailing cells are empty and extra ones are ignored.
  void append_row(std::span<const CellRef> cells);

  // Bytes held by cells and texts (capacity included), for memory figures.
  size_t memory_bytes() const;

  friend bool operator==(const PurchaseTable& a, const PurchaseTable& b);

 private:
  struct Slot {
    uint64_t payload = 0;  // text: chunk << 32 | offset; number: bits; date-time: seconds
    uint32_t size = 0;     // text length
    CellType type = CellType::kEmpty;
  };
  static constexpr size_t kSlotsPerBlock = size_t{1} << 16;
  static constexpr size_t kChunkBytes = size_t{1} << 20;

  Slot& new_slot();
  const Slot& slot(size_t index) const {
    return blocks_[index / kSlotsPerBlock][index % kSlotsPerBlock];
  }
  Slot make_slot(const CellRef& cell);
  uint64_t store_text(std::string_view text);
  std::string_view text_of(const Slot& s) const;

  std::vector<std::string> headings_;
  size_t rows_ = 0;
  size_t slots_ = 0;
  // Blocks are reserved to their full size once and chunks to their capacity:
  // neither ever reallocates, which keeps peak memory near the data size.
  std::vector<std::vector<Slot>> blocks_;
  std::vector<std::vector<char>> chunks_;
};

}  // namespace vt
