#include "base/row_batch.h"

#include <utility>

namespace vt {

RowBatch::RowBatch(SharedTextBlock kept) : kept_(std::move(kept)) {
  cells_.reserve(kMaxRows * 8);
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
  for (const CellRef& c : cells) {
    CellRef& copy = cells_.emplace_back(c);
    if (c.type != CellType::kText || kept_.holds(c.text)) continue;
    const size_t at = texts_.size();
    texts_.append(c.text);
    copy.text = std::string_view(texts_.data() + at, c.text.size());
  }
  ends_.push_back(static_cast<uint32_t>(cells_.size()));
  return true;
}

std::span<const CellRef> RowBatch::row(size_t i) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::span<const CellRef>(cells_).subspan(begin, ends_[i] - begin);
}

void RowBatch::clear() {
  cells_.clear();
  ends_.clear();
  texts_.clear();
}

}  // namespace vt
