#include "base/flat_string_set.h"

#include <bit>
#include <cstring>

namespace vt {

FlatStringSet::FlatStringSet(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) insert(text);
}

uint64_t FlatStringSet::hash(std::string_view text) {
  // Eight bytes at a time, each word mixed in by a multiplication; the
  // finaliser spreads every input bit over both halves (tag and position).
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
    h = std::rotl(h, 31);
  }
  uint64_t tail = 0;
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  h = (h ^ tail) * 0x94D049BB133111EBULL;
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return h;
}

size_t FlatStringSet::find_slot(std::string_view text, uint64_t h) const {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = static_cast<uint32_t>(h >> 32);
  for (size_t at = h & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == 0) return at;
    if (slot.tag == tag && texts_[slot.entry - 1] == text) return at;
  }
}

bool FlatStringSet::contains(std::string_view text) const {
  if (texts_.empty()) return false;
  return slots_[find_slot(text, hash(text))].entry != 0;
}

bool FlatStringSet::insert(std::string_view text) {
  if ((texts_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
  const uint64_t h = hash(text);
  Slot& slot = slots_[find_slot(text, h)];
  if (slot.entry != 0) return false;
  texts_.emplace_back(text);
  slot = {static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(texts_.size())};
  return true;
}

void FlatStringSet::clear() {
  slots_.clear();
  texts_.clear();
}

void FlatStringSet::reserve(size_t count) {
  texts_.reserve(count);
  if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
}

void FlatStringSet::rehash(size_t slot_count) {
  slots_.assign(slot_count, Slot{});
  for (size_t i = 0; i < texts_.size(); ++i) {
    const uint64_t h = hash(texts_[i]);
    slots_[find_slot(texts_[i], h)] = {static_cast<uint32_t>(h >> 32),
                                       static_cast<uint32_t>(i + 1)};
  }
}

bool operator==(const FlatStringSet& a, const FlatStringSet& b) {
  if (a.size() != b.size()) return false;
  for (const std::string& text : a) {
    if (!b.contains(text)) return false;
  }
  return true;
}

}  // namespace vt
