#include "intake/purchase_table.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vt {

PurchaseTable::PurchaseTable(std::vector<std::string> headings) : headings_(std::move(headings)) {}

std::optional<size_t> PurchaseTable::column(std::string_view heading) const {
  for (size_t i = 0; i < headings_.size(); ++i) {
    if (headings_[i] == heading) return i;
  }
  return std::nullopt;
}

CellRef PurchaseTable::cell(size_t row, size_t column) const {
  const Slot& s = slot(row * headings_.size() + column);
  CellRef c;
  c.type = s.type;
  switch (s.type) {
    case CellType::kText: c.text = text_of(s); break;
    case CellType::kNumber:
    case CellType::kBoolean: c.number = std::bit_cast<double>(s.payload); break;
    case CellType::kDateTime:
      c.date_time = DateTime::from_seconds(static_cast<int64_t>(s.payload));
      break;
    case CellType::kEmpty: break;
  }
  return c;
}

void PurchaseTable::append_row(std::span<const CellRef> cells) {
  for (size_t i = 0; i < headings_.size(); ++i) {
    new_slot() = i < cells.size() ? make_slot(cells[i]) : Slot{};
  }
  ++rows_;
}

PurchaseTable::Slot& PurchaseTable::new_slot() {
  if (slots_ % kSlotsPerBlock == 0) {
    blocks_.emplace_back();
    blocks_.back().reserve(kSlotsPerBlock);
  }
  ++slots_;
  return blocks_.back().emplace_back();
}

PurchaseTable::Slot PurchaseTable::make_slot(const CellRef& cell) {
  Slot s;
  s.type = cell.type;
  switch (cell.type) {
    case CellType::kText:
      s.size = static_cast<uint32_t>(cell.text.size());
      s.payload = store_text(cell.text);
      break;
    case CellType::kNumber:
    case CellType::kBoolean: s.payload = std::bit_cast<uint64_t>(cell.number); break;
    case CellType::kDateTime: s.payload = static_cast<uint64_t>(cell.date_time.seconds()); break;
    case CellType::kEmpty: break;
  }
  return s;
}

uint64_t PurchaseTable::store_text(std::string_view text) {
  if (text.empty()) return 0;
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < text.size()) {
    chunks_.emplace_back();
    chunks_.back().reserve(std::max(kChunkBytes, text.size()));
  }
  std::vector<char>& chunk = chunks_.back();
  uint64_t handle = (static_cast<uint64_t>(chunks_.size() - 1) << 32) | chunk.size();
  chunk.insert(chunk.end(), text.begin(), text.end());
  return handle;
}

std::string_view PurchaseTable::text_of(const Slot& s) const {
  if (s.size == 0) return {};
  const std::vector<char>& chunk = chunks_[s.payload >> 32];
  return std::string_view(chunk.data() + (s.payload & 0xFFFFFFFFu), s.size);
}

size_t PurchaseTable::memory_bytes() const {
  size_t bytes = 0;
  for (const auto& b : blocks_) bytes += b.capacity() * sizeof(Slot);
  for (const auto& c : chunks_) bytes += c.capacity();
  return bytes;
}

bool operator==(const PurchaseTable& a, const PurchaseTable& b) {
  if (a.headings_ != b.headings_ || a.rows_ != b.rows_) return false;
  for (size_t i = 0; i < a.slots_; ++i) {
    const PurchaseTable::Slot& x = a.slot(i);
    const PurchaseTable::Slot& y = b.slot(i);
    if (x.type != y.type) return false;
    if (x.type == CellType::kText ? a.text_of(x) != b.text_of(y) : x.payload != y.payload) {
      return false;
    }
  }
  return true;
}

}  // namespace vt
