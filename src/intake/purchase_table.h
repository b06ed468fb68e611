// The purchase table `df_compras`: named columns, one row per purchase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cell.h"
#include "base/huge_pages.h"
#include "base/shared_text_block.h"

namespace vt {

namespace grupos {
struct PhoneIndex;
}

// Cells keep the kinds a workbook gives them (text, number, date-time,
// boolean, empty). Storage is compact so that a million rows fit easily: a
// cell is one 8-byte word (numbers take 8 more bytes on the side) and texts
// live in an append-only arena of large chunks, so nothing is allocated per
// cell and nothing already stored ever moves. Texts that already lie in a
// shared block of texts (a workbook's shared strings) are not copied at all:
// the table keeps views into the block, and holds the block.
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

  // The seconds of cell (row, column) when it holds a date-time; nothing for
  // any other kind. Cheaper than cell() where only dates matter.
  std::optional<int64_t> date_seconds(size_t row, size_t column) const {
    const Word w = word(row * headings_.size() + column);
    // Seconds kept in the word itself (the usual dates), sign-extended.
    if (w >> 61 == kInlineDateKind) return static_cast<int64_t>(w << 3) >> 3;
    return other_date_seconds(w);
  }

  // A hint that cell (row, column) will be read soon: starts loading it into
  // the cache. Does nothing else; any row and column in range.
  void prefetch(size_t row, size_t column) const {
    const size_t i = row * headings_.size() + column;
    __builtin_prefetch(&blocks_[i / kWordsPerBlock][i % kWordsPerBlock]);
  }

  // A hint that the text of cell (row, column) will be read soon: starts
  // loading its first bytes. Reads the cell itself, so give `prefetch` for the
  // same cell a head start. Does nothing for cells that are not text.
  void prefetch_text(size_t row, size_t column) const;

  // A cell as this table stores it (one word), for reading it back later
  // with cell_of() without going back to the cell: where cells are read in
  // one order and used in another, the words can be gathered in table order.
  // Valid while the table lives and the cell is not set again.
  class StoredCell {
   public:
    StoredCell() = default;

   private:
    friend class PurchaseTable;
    explicit StoredCell(uint64_t word) : word_(word) {}
    uint64_t word_ = 0;
  };
  StoredCell stored_cell(size_t row, size_t column) const {
    return StoredCell(word(row * headings_.size() + column));
  }
  CellRef cell_of(StoredCell cell) const { return decode(cell.word_); }
  // As prefetch_text, for a cell already read.
  void prefetch_text(StoredCell cell) const;

  // A text as this table stores it, for giving further cells that very text
  // without copying it or reading the cell it came from again.
  class StoredText {
   public:
    StoredText() = default;

   private:
    friend class PurchaseTable;
    explicit StoredText(uint64_t word) : word_(word) {}
    uint64_t word_ = 0;
  };

  // For tables being built: the text of cell (row, column) becomes `text`
  // (stored as any appended text is), or a text set_text of this same table
  // returned, shared rather than copied. The text it held before is not given
  // back. The cell must be in range.
  StoredText set_text(size_t row, size_t column, std::string_view text);
  void set_same_text(size_t row, size_t column, StoredText text);

  // Makes room for about `rows` rows at once where that saves copying the
  // cells while a small table grows; only a hint, any value is safe.
  void reserve_rows(size_t rows);

  // For a table filled on one thread while another makes its memory ready:
  // the room about `cells` more cells will take (at most `most_blocks`
  // blocks of it), reserved now and in the order rows fill it, for the other
  // thread to fault in (prefault_pages, which is safe on memory in use)
  // before the rows come: the room reserve_rows made, then further blocks.
  // Blocks reserved and still unused are given back by release_unused_blocks.
  struct Room {
    void* data = nullptr;
    size_t bytes = 0;
  };
  std::vector<Room> reserve_rooms(size_t cells, size_t most_blocks);
  // Blocks reserved by reserve_next_room that no row uses yet.
  size_t unused_blocks() const { return unused_blocks_.size(); }
  void release_unused_blocks() { unused_blocks_.clear(); }

  // Appends a row, copying its texts (but see share_texts). `cells` holds the
  // row's cells in column order; missing trailing cells are empty and extra
  // ones are ignored.
  void append_row(std::span<const CellRef> cells);

  // From now on, texts of appended rows that lie inside `texts` are kept as
  // views into it rather than copied; the table (and its copies) holds
  // `texts.owner`. A table shares one block at most: once one is set, a
  // later call does nothing (and so does a block of 32 TiB or more).
  void share_texts(SharedTextBlock texts);

  // Copies the texts kept as views into the shared block into the table's
  // own memory and lets the block go, when they take up little of it: a
  // table of a few rows should not keep a large workbook's every text alive.
  // Changes no cell.
  void release_sparse_shared_texts();

  // The index of the rows by phone that the cleaning built along with the
  // table, or null. Appending a row drops it; copies share it.
  const std::shared_ptr<const grupos::PhoneIndex>& phone_index() const { return phone_index_; }
  void attach_phone_index(std::shared_ptr<const grupos::PhoneIndex> index) {
    phone_index_ = std::move(index);
  }

  // Bytes held by cells and texts (capacity included), for memory figures.
  size_t memory_bytes() const;

  friend bool operator==(const PurchaseTable& a, const PurchaseTable& b);

 private:
  // A cell word: kind in the top 3 bits, then the kind's payload.
  //   text      length (16 bits; all ones: the whole chunk), chunk (24), offset (21)
  //   shared    length (16 bits), offset in the shared block (45)
  //   number    index into `wide_`, where its bits are kept
  //   date-time seconds, when they fit in 61 bits; else an index into `wide_`
  //   boolean   0 or 1
  using Word = uint64_t;
  // Blocks of 2 MiB are huge pages where the system offers them: filling
  // fresh memory a 4 KiB page at a time is what writing the cells costs most.
  using Block = std::vector<Word, HugePageAllocator<Word>>;
  // A string rather than a vector: appending to it is a plain copy. Its
  // terminator takes a byte, so a chunk's capacity is one less than the
  // memory it takes.
  using Chunk = std::string;
  // 2 MiB each; the offset field of a text word spans one chunk.
  static constexpr size_t kWordsPerBlock = (size_t{2} << 20) / sizeof(Word);
  static constexpr size_t kChunkBytes = size_t{2} << 20;
  static constexpr size_t kFirstChunkBytes = size_t{64} << 10;

  Word& new_word();
  Word word(size_t index) const { return blocks_[index / kWordsPerBlock][index % kWordsPerBlock]; }
  Word& word_at(size_t index) { return blocks_[index / kWordsPerBlock][index % kWordsPerBlock]; }
  Word encode(const CellRef& cell);
  Word store_text(std::string_view text);
  Word store_copy(std::string_view text);
  std::string_view text_of(Word w) const;
  static constexpr uint64_t kInlineDateKind = 3;  // the kind of a date-time in its word
  std::optional<int64_t> other_date_seconds(Word w) const;
  CellRef decode(Word w) const;

  std::vector<std::string> headings_;
  size_t rows_ = 0;
  size_t words_ = 0;
  // A small table stays small: the first block grows as rows come, later
  // blocks are reserved to their full size at once; chunks start small and
  // double up to kChunkBytes, each reserved to its capacity and never
  // reallocated, so texts never move.
  std::vector<Block> blocks_;
  std::deque<Block> unused_blocks_;  // reserved ahead, taken in order by new_word
  std::vector<Chunk> chunks_;
  std::vector<uint64_t> wide_;
  SharedTextBlock shared_;
  size_t shared_bytes_ = 0;  // bytes of the texts kept as views into shared_
  std::shared_ptr<const grupos::PhoneIndex> phone_index_;
};

}  // namespace vt
