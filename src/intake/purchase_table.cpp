#include "intake/purchase_table.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vt {
namespace {

constexpr int kKindShift = 61;
constexpr uint64_t kPayloadMask = (uint64_t{1} << kKindShift) - 1;

// Kinds as stored; kDateTime splits into seconds kept inline and seconds kept
// aside, and kText into texts in the table's chunks and views into the shared block.
enum Kind : uint64_t { kEmpty = 0, kText, kNumber, kDate, kWideDate, kBoolean, kSharedText };

// The payload must stay below 2^61: it is joined unmasked, so a higher bit would change the kind.
constexpr uint64_t make_word(Kind kind, uint64_t payload) {
  return (static_cast<uint64_t>(kind) << kKindShift) | payload;
}
constexpr Kind kind_of(uint64_t word) {
  return static_cast<Kind>(word >> kKindShift);
}

// Text payload fields.
constexpr int kLengthShift = 45;
// Doubles as the mask of the 16-bit length field and as a marker, so the longest text whose length
// stands in its word is 65,534 bytes.
constexpr uint64_t kWholeChunk = 0xFFFF;
constexpr int kChunkShift = 21;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kChunkShift) - 1;
constexpr uint64_t kChunkMask = (uint64_t{1} << 24) - 1;

// Shared-text payload: length above the offset.
constexpr uint64_t kSharedOffsetMask = (uint64_t{1} << kLengthShift) - 1;

// A shared block that holds less than this share of texts in use is let go.
constexpr size_t kSparseShare = 4;

// Seconds that fit a signed 61-bit field.
constexpr int64_t kInlineLimit = int64_t{1} << 60;

}  // namespace

PurchaseTable::PurchaseTable(std::vector<std::string> headings) : headings_(std::move(headings)) {}

std::optional<size_t> PurchaseTable::column(std::string_view heading) const {
  for (size_t i = 0; i < headings_.size(); ++i) {
    if (headings_[i] == heading) return i;
  }
  return std::nullopt;
}

CellRef PurchaseTable::cell(size_t row, size_t column) const {
  return decode(word(row * headings_.size() + column));
}

std::optional<int64_t> PurchaseTable::other_date_seconds(Word w) const {
  static_assert(kInlineDateKind == kDate && kKindShift == 61);
  if (kind_of(w) == kWideDate) return static_cast<int64_t>(wide_[w & kPayloadMask]);
  return std::nullopt;
}

void PurchaseTable::prefetch_text(size_t row, size_t column) const {
  prefetch_text(stored_cell(row, column));
}

void PurchaseTable::prefetch_text(StoredCell cell) const {
  const Word w = cell.word_;
  if (kind_of(w) == kText || kind_of(w) == kSharedText) __builtin_prefetch(text_of(w).data());
}

void PurchaseTable::append_row(std::span<const CellRef> cells) {
  phone_index_.reset();
  const size_t n = headings_.size();
  auto cell_word = [&](size_t i) { return i < cells.size() ? encode(cells[i]) : make_word(kEmpty, 0); };
  // Both limits count: a first block that grew may have capacity beyond kWordsPerBlock, but
  // finding a word by division allows no block more words than that.
  if (!blocks_.empty() &&
      blocks_.back().size() + n <= std::min(kWordsPerBlock, blocks_.back().capacity())) {
    // The whole row fits the current block as it is: its words in one go.
    Block& block = blocks_.back();
    const size_t at = block.size();
    block.resize(at + n);
    for (size_t i = 0; i < n; ++i) block[at + i] = cell_word(i);
    words_ += n;
  } else {
    // Word by word, so a row may straddle two blocks: with 3 columns, row 87,381, counted from 0,
    // puts one word at the end of the first block and two in the next.
    for (size_t i = 0; i < n; ++i) new_word() = cell_word(i);
  }
  ++rows_;
}

PurchaseTable::StoredText PurchaseTable::set_text(size_t row, size_t column,
                                                  std::string_view text) {
  phone_index_.reset();
  const Word w = store_text(text);
  word_at(row * headings_.size() + column) = w;
  return StoredText(w);
}

void PurchaseTable::set_same_text(size_t row, size_t column, StoredText text) {
  phone_index_.reset();
  // The word is a position in this table, and for a view an offset into the block now held, so a
  // StoredText must be used before release_sparse_shared_texts lets that block go.
  const Word w = text.word_;
  // Views into the shared block count once more towards its use.
  if (kind_of(w) == kSharedText) shared_bytes_ += (w >> kLengthShift) & kWholeChunk;
  word_at(row * headings_.size() + column) = w;
}

void PurchaseTable::reserve_rows(size_t rows) {
  // Only the first block grows as rows come; later ones are reserved whole.
  if (!blocks_.empty() || headings_.empty()) return;
  // Rows are capped before the product so that a huge hint does not wrap it round to a small one.
  blocks_.emplace_back().reserve(std::min(kWordsPerBlock, std::min(rows, kWordsPerBlock) *
                                                              headings_.size()));
}

std::vector<PurchaseTable::Room> PurchaseTable::reserve_rooms(size_t cells, size_t most_blocks) {
  std::vector<Room> rooms;
  // Rooms follow the rows only from a first block reserved whole.
  if (blocks_.size() != 1 || blocks_[0].capacity() < kWordsPerBlock || !unused_blocks_.empty()) {
    return rooms;
  }
  size_t room = blocks_[0].capacity() - blocks_[0].size();
  rooms.push_back({blocks_[0].data() + blocks_[0].size(), room * sizeof(Word)});
  while (room < cells && rooms.size() < most_blocks) {
    Block& block = unused_blocks_.emplace_back();
    block.reserve(kWordsPerBlock);
    rooms.push_back({block.data(), block.capacity() * sizeof(Word)});
    room += block.capacity();
  }
  return rooms;
}

PurchaseTable::Word& PurchaseTable::new_word() {
  if (blocks_.empty() || blocks_.back().size() == kWordsPerBlock) {
    if (!blocks_.empty() && !unused_blocks_.empty()) {
      blocks_.push_back(std::move(unused_blocks_.front()));
      unused_blocks_.pop_front();
    } else {
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(kWordsPerBlock);
    }
  }
  ++words_;
  return blocks_.back().emplace_back();
}

PurchaseTable::Word PurchaseTable::encode(const CellRef& cell) {
  switch (cell.type) {
    case CellType::kEmpty:
      return make_word(kEmpty, 0);
    case CellType::kText:
      return store_text(cell.text);
    case CellType::kBoolean:
      return make_word(kBoolean, cell.number != 0 ? 1 : 0);
    case CellType::kNumber:
      wide_.push_back(std::bit_cast<uint64_t>(cell.number));
      return make_word(kNumber, wide_.size() - 1);
    case CellType::kDateTime: {
      const int64_t s = cell.date_time.seconds();
      if (s > -kInlineLimit && s < kInlineLimit) {
        return make_word(kDate, static_cast<uint64_t>(s) & kPayloadMask);
      }
      wide_.push_back(static_cast<uint64_t>(s));
      return make_word(kWideDate, wide_.size() - 1);
    }
  }
  return make_word(kEmpty, 0);
}

void PurchaseTable::share_texts(SharedTextBlock texts) {
  // Offsets into a block must fit their field; a larger block is not shared.
  if (shared_.size == 0 && texts.size <= kSharedOffsetMask) shared_ = std::move(texts);
}

void PurchaseTable::release_sparse_shared_texts() {
  // shared_bytes_ counts a text once for each cell it was stored in, overwritten cells included,
  // so repeats can take it past the block's size. A block of 1,008 bytes goes when under 252 are
  // in use; one under 4 bytes stays, as its quarter rounds to 0.
  if (shared_.size == 0 || shared_bytes_ >= shared_.size / kSparseShare) return;
  // Holds the block until the copies below are made. Views that cell() gave out into it last no
  // longer than its remaining owners.
  SharedTextBlock released = std::move(shared_);
  shared_ = {};
  shared_bytes_ = 0;
  for (auto& block : blocks_) {
    for (Word& w : block) {
      if (kind_of(w) != kSharedText) continue;
      const uint64_t length = (w >> kLengthShift) & kWholeChunk;
      w = store_copy(std::string_view(released.data + (w & kSharedOffsetMask), length));
    }
  }
}

PurchaseTable::Word PurchaseTable::store_text(std::string_view text) {
  if (text.empty()) return make_word(kText, 0);
  // A text of 65,535 bytes or more is copied even from the block, since a shared word cannot state
  // such a length.
  if (text.size() < kWholeChunk && shared_.holds(text)) {
    shared_bytes_ += text.size();
    return make_word(kSharedText, (static_cast<uint64_t>(text.size()) << kLengthShift) |
                                      shared_.offset_of(text));
  }
  return store_copy(text);
}

PurchaseTable::Word PurchaseTable::store_copy(std::string_view text) {
  if (text.size() >= kWholeChunk) {
    // A text this long gets a chunk of its own, its length the chunk's size;
    // the chunk has no room left, so later texts start a new one.
    chunks_.emplace_back(text.begin(), text.end());
    const uint64_t chunk = chunks_.size() - 1;
    return make_word(kText, (kWholeChunk << kLengthShift) | (chunk << kChunkShift));
  }
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < text.size()) {
    // The first chunk reserves 65,535 bytes, the next (65,535 + 1) * 2 - 1 = 131,071, and so on up
    // to 2 MiB less one. Even the smallest holds the longest text that gets here, 65,534 bytes.
    const size_t doubled = chunks_.empty() ? kFirstChunkBytes : (chunks_.back().capacity() + 1) * 2;
    chunks_.emplace_back().reserve(std::clamp(doubled, kFirstChunkBytes, kChunkBytes) - 1);
  }
  Chunk& chunk = chunks_.back();
  const uint64_t handle = (static_cast<uint64_t>(text.size()) << kLengthShift) |
                          (static_cast<uint64_t>(chunks_.size() - 1) << kChunkShift) | chunk.size();
  // The handle took the chunk's size before this append, as the text's offset. The room check
  // above keeps the append from reallocating, on which views already given out rely.
  chunk.append(text);
  return make_word(kText, handle);
}

std::string_view PurchaseTable::text_of(Word w) const {
  const uint64_t length = (w >> kLengthShift) & kWholeChunk;
  if (length == 0) return {};
  if (kind_of(w) == kSharedText) {
    return std::string_view(shared_.data + (w & kSharedOffsetMask), length);
  }
  const Chunk& chunk = chunks_[(w >> kChunkShift) & kChunkMask];
  if (length == kWholeChunk) return std::string_view(chunk.data(), chunk.size());
  return std::string_view(chunk.data() + (w & kOffsetMask), length);
}

CellRef PurchaseTable::decode(Word w) const {
  // Fields a kind does not use keep their defaults, and operator== counts on that when it compares
  // them all.
  CellRef c;
  const uint64_t payload = w & kPayloadMask;
  switch (kind_of(w)) {
    case kEmpty:
      break;
    case kText:
    case kSharedText:
      c.type = CellType::kText;
      c.text = text_of(w);
      break;
    case kNumber:
      c.type = CellType::kNumber;
      c.number = std::bit_cast<double>(wide_[payload]);
      break;
    case kBoolean:
      c.type = CellType::kBoolean;
      c.number = static_cast<double>(payload);
      break;
    case kDate: {
      // Sign-extend the 61-bit field.
      const int64_t s = static_cast<int64_t>(payload << 3) >> 3;
      c.type = CellType::kDateTime;
      c.date_time = DateTime::from_seconds(s);
      break;
    }
    case kWideDate:
      c.type = CellType::kDateTime;
      c.date_time = DateTime::from_seconds(static_cast<int64_t>(wide_[payload]));
      break;
  }
  return c;
}

size_t PurchaseTable::memory_bytes() const {
  size_t bytes = wide_.capacity() * sizeof(uint64_t);
  for (const auto& b : blocks_) bytes += b.capacity() * sizeof(Word);
  for (const auto& b : unused_blocks_) bytes += b.capacity() * sizeof(Word);
  for (const auto& c : chunks_) bytes += c.capacity();
  return bytes + shared_.size;
}

bool operator==(const PurchaseTable& a, const PurchaseTable& b) {
  if (a.headings_ != b.headings_ || a.rows_ != b.rows_) return false;
  // Equal headings and rows mean equal word counts, as each row adds one word per column. Cells
  // are compared decoded, since equal texts may lie at different places in the two tables.
  for (size_t i = 0; i < a.words_; ++i) {
    const CellRef x = a.decode(a.word(i));
    const CellRef y = b.decode(b.word(i));
    if (x.type != y.type || x.text != y.text || x.date_time != y.date_time) return false;
    // Numbers by their bits, so that a NaN equals itself.
    if (std::bit_cast<uint64_t>(x.number) != std::bit_cast<uint64_t>(y.number)) return false;
  }
  return true;
}

}  // namespace vt
