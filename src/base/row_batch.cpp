#include "base/row_batch.h"

#include <algorithm>
#include <utility>

namespace vt {

RowBatch::RowBatch(SharedTextBlock kept) : kept_(std::move(kept)) {
  ends_.reserve(kMaxRows);
  texts_.reserve(kTextBytes);
}

bool RowBatch::add(std::span<const CellRef> cells) {
  size_t bytes = 0;
  for (const CellRef& c : cells) {
    if (c.type == CellType::kText && !kept_.holds(c.text)) bytes += c.text.size();
  }
  if (!empty() && (size() == kMaxRows || texts_.size() + bytes > texts_.capacity())) return false;
  // Rows already in the batch point into texts_: only an empty batch may
  // make room for a row of long texts.
  if (empty() && bytes > texts_.capacity()) texts_.reserve(bytes);
  const size_t first = used_;
  used_ += cells.size();
  // Room is made for a batch of rows as wide as the first one at once (within
  // reason), then doubled: a row's cells are written, not first zeroed and
  // then written, and a batch is not copied while it fills.
  if (used_ > cells_.size()) {
    constexpr size_t kFirstRoom = 16 * 1024;
    const size_t room =
        cells_.empty() ? std::min(kMaxRows * cells.size(), kFirstRoom) : 2 * cells_.size();
    cells_.resize(std::max(used_, room));
  }
  Cell* cell = cells_.data() + first;
  for (const CellRef& c : cells) {
    cell->type = c.type;
    cell->size = 0;
    switch (c.type) {
      case CellType::kText:
        cell->size = static_cast<uint32_t>(c.text.size());
        cell->text = c.text.data();
        if (bytes != 0 && !kept_.holds(c.text)) {
          cell->text = texts_.data() + texts_.size();
          texts_.append(c.text);
        }
        break;
      case CellType::kDateTime:
        cell->seconds = c.date_time.seconds();
        break;
      default:
        cell->number = c.number;
        break;
    }
    ++cell;
  }
  ends_.push_back(static_cast<uint32_t>(used_));
  return true;
}

void RowBatch::row(size_t i, std::vector<CellRef>& out) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1];
  out.resize(ends_[i] - begin);
  for (size_t k = 0; k < out.size(); ++k) {
    const Cell& cell = cells_[begin + k];
    CellRef& c = out[k];
    c = CellRef{};
    c.type = cell.type;
    switch (cell.type) {
      case CellType::kText:
        c.text = std::string_view(cell.text, cell.size);
        break;
      case CellType::kDateTime:
        c.date_time = DateTime::from_seconds(cell.seconds);
        break;
      default:
        c.number = cell.number;
        break;
    }
  }
}

void RowBatch::prefetch_texts(size_t i) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1];
  for (size_t k = begin; k < ends_[i]; ++k) {
    const Cell& cell = cells_[k];
    if (cell.type != CellType::kText || cell.size == 0) continue;
    __builtin_prefetch(cell.text);
    __builtin_prefetch(cell.text + cell.size - 1);
  }
}

void RowBatch::clear() {
  used_ = 0;
  ends_.clear();
  texts_.clear();
}

}  // namespace vt
