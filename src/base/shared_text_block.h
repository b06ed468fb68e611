// A block of texts that stays where it is while anyone holds it: views into
// it can be kept instead of copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vt {

// `size` bytes at `data`, unchanged and in place as long as a copy of `owner`
// lives. An empty block holds nothing.
struct SharedTextBlock {
  const char* data = nullptr;
  size_t size = 0;
  std::shared_ptr<const void> owner;

  // Whether the whole of `text` (not empty) lies inside the block.
  bool holds(std::string_view text) const {
    if (text.empty() || size == 0) return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t at = reinterpret_cast<uintptr_t>(text.data());
    return at >= begin && at - begin <= size && text.size() <= size - (at - begin);
  }
  // Where `text` starts in the block; `text` must be one it holds.
  size_t offset_of(std::string_view text) const {
    return static_cast<size_t>(reinterpret_cast<uintptr_t>(text.data()) -
                               reinterpret_cast<uintptr_t>(data));
  }
};

}  // namespace vt
