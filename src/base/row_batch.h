// Rows of cells copied out of a reader's short-lived buffers, texts and all
// (but for texts in a block that outlives them), so that another thread can
// take them over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/cell.h"
#include "base/shared_text_block.h"

namespace vt {

class RowBatch {
 public:
  // A batch takes up to kMaxRows rows whose texts fit kTextBytes; a single
  // row with longer texts gets a batch to itself.
  static constexpr size_t kMaxRows = 512;
  static constexpr size_t kTextBytes = 128 * 1024;

  // Texts that lie in `kept` are not copied: the batch's rows point into it
  // and are valid only while the block's owner lives.
  explicit RowBatch(SharedTextBlock kept = {});

  // Copies `cells` in as the last row; false (nothing added) when the batch
  // is full. An empty batch always takes the row.
  bool add(std::span<const CellRef> cells);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Row `i` as added, into `out`; its texts point into the batch (or the kept
  // block) and stay valid until the batch is cleared or destroyed.
  void row(size_t i, std::vector<CellRef>& out) const;
  // A hint that row `i`'s texts will be read soon: starts loading the first
  // and last bytes of each. Does nothing else.
  void prefetch_texts(size_t i) const;
  void clear();

 private:
  // A cell in 16 bytes rather than CellRef's 40: less to copy and to keep.
  struct Cell {
    union {
      const char* text;
      double number;
      int64_t seconds;
    };
    uint32_t size;  // of the text
    CellType type;
  };

  // Cells [0, used_) hold the rows; the rest is room kept from earlier rows
  // (a batch is reused), so that adding a row is plain writes.
  std::vector<Cell> cells_;
  size_t used_ = 0;
  std::vector<uint32_t> ends_;  // where each row's cells end in cells_
  std::string texts_;           // never grows while a row points into it
  SharedTextBlock kept_;
};

}  // namespace vt
