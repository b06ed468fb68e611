#include "base/compact_text.h"

#include <stdexcept>

namespace vt {

CompactText& CompactText::operator=(std::string_view text) {
  // Built aside first: `text` may lie inside this very object.
  CompactText fresh(text);
  std::swap(storage_, fresh.storage_);
  return *this;
}

void CompactText::assign_fresh(std::string_view text) {
  if (text.size() <= kInline) {
    set_empty();
    if (!text.empty()) std::memcpy(storage_.bytes, text.data(), text.size());
    storage_.bytes[15] = static_cast<char>(kInline - text.size());
    return;
  }
  if (text.size() >= (uint64_t{1} << 56)) throw std::length_error("CompactText: text too long");
  char* block = new char[text.size() + 1];
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  storage_.heap.data = block;
  storage_.heap.size_and_tag = static_cast<uint64_t>(text.size()) | uint64_t{kHeapTag} << 56;
}

}  // namespace vt
