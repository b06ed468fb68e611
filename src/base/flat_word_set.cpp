#include "base/flat_word_set.h"

#include <algorithm>
#include <bit>

namespace vt {
namespace {

// How many words ahead insert_all starts loading a word's slot: enough for
// the loads of a table that has outgrown the caches to overlap.
constexpr size_t kSlotsAhead = 16;

}  // namespace

uint64_t FlatWordSet::hash(uint64_t word) {
  // The finaliser of MurmurHash3: every bit of the word reaches every bit
  // of the slot, so numbers that differ in their last digits spread out.
  word ^= word >> 33;
  word *= 0xFF51AFD7ED558CCDULL;
  word ^= word >> 33;
  word *= 0xC4CEB9FE1A85EC53ULL;
  word ^= word >> 33;
  return word;
}

bool FlatWordSet::contains(uint64_t word) const {
  if (size_ == 0) return false;
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash(word) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == word) return true;
    if (slots_[at] == 0) return false;
  }
}

bool FlatWordSet::place(uint64_t word) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash(word) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == word) return false;
    if (slots_[at] == 0) {
      slots_[at] = word;
      ++size_;
      return true;
    }
  }
}

bool FlatWordSet::insert(uint64_t word) {
  if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
  return place(word);
}

size_t FlatWordSet::insert_all(std::span<const uint64_t> words, std::vector<bool>* added) {
  if (added) added->assign(words.size(), false);
  if ((size_ + words.size()) * 2 > slots_.size()) {
    rehash(std::bit_ceil(std::max<size_t>((size_ + words.size()) * 2, 16)));
  }
  const size_t before = size_;
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i + kSlotsAhead < words.size()) {
      __builtin_prefetch(&slots_[hash(words[i + kSlotsAhead]) & mask], 1);
    }
    if (place(words[i]) && added) (*added)[i] = true;
  }
  return size_ - before;
}

void FlatWordSet::clear() {
  slots_.clear();
  size_ = 0;
}

void FlatWordSet::reserve(size_t count) {
  if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
}

void FlatWordSet::rehash(size_t slot_count) {
  WordArray words;
  words.reserve(size_);
  for (const uint64_t w : slots_) {
    if (w != 0) words.push_back(w);
  }
  slots_.assign(slot_count, 0);
  size_ = 0;
  insert_all(words);
}

}  // namespace vt
