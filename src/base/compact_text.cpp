/*
 * Gives a CompactText its bytes: assign_fresh chooses between inline and heap storage, and
 * assignment builds a temporary through it and swaps.
 */
#include "base/compact_text.h"

#include <stdexcept>

namespace vt {

CompactText& CompactText::operator=(std::string_view text) {
  // Built aside first: `text` may lie inside this very object.
  CompactText fresh(text);
  // The old heap block, if there is one, is freed when `fresh` is destroyed.
  swap(fresh);
  return *this;
}

void CompactText::assign_fresh(std::string_view text) {
  if (text.size() <= kInline) {
    set_empty();
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
    // Three bytes store 12 here; fifteen store 0, the closing NUL.
    bytes_[15] = static_cast<char>(kInline - text.size());
    return;
  }
  if (text.size() > kSizeMask) throw std::length_error("CompactText: text too long");
  char* block = new char[text.size() + 1];
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  const uint64_t size_and_tag = static_cast<uint64_t>(text.size()) | uint64_t{kHeapTag} << 56;
  std::memcpy(bytes_, &block, sizeof block);
  std::memcpy(bytes_ + 8, &size_and_tag, sizeof size_and_tag);
}

}  // namespace vt
