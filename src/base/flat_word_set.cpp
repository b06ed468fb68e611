#include "base/flat_word_set.h"

#include <algorithm>
#include <bit>

namespace vt {
namespace {

// Below this many words at once, one by one is as fast.
constexpr size_t kWordsInSlotOrderFrom = 4096;

// The words of `words` into `sorted`, grouped by the block of neighbouring
// slots where each one's probe starts in a table of `slot_count` slots (the
// slot for hash h is h & (slot_count - 1)), and, when `indices` is given,
// each one's place in `words` beside it: one pass of a counting sort over at
// most 2048 blocks, stable. Each block's slots span a few kilobytes, so
// filling the table block after block touches it in order.
template <class Hash>
void group_by_block(std::span<const uint64_t> words, size_t slot_count, Hash hash,
                    WordArray& sorted,
                    std::vector<uint32_t, HugePageAllocator<uint32_t>>* indices) {
  const int slot_bits = std::countr_zero(slot_count);
  const int block_bits = std::min(slot_bits, 11);
  const int shift = slot_bits - block_bits;
  const size_t mask = slot_count - 1;
  std::vector<uint32_t> starts((size_t{1} << block_bits) + 1, 0);
  for (const uint64_t w : words) ++starts[((hash(w) & mask) >> shift) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  sorted.resize(words.size());
  if (indices) indices->resize(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t at = starts[(hash(words[i]) & mask) >> shift]++;
    sorted[at] = words[i];
    if (indices) (*indices)[at] = static_cast<uint32_t>(i);
  }
}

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

bool FlatWordSet::insert(uint64_t word) {
  if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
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

size_t FlatWordSet::insert_all(std::span<const uint64_t> words, std::vector<bool>* added) {
  if (added) added->assign(words.size(), false);
  if (words.size() < kWordsInSlotOrderFrom) {
    size_t count = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      if (insert(words[i])) {
        ++count;
        if (added) (*added)[i] = true;
      }
    }
    return count;
  }
  if ((size_ + words.size()) * 2 > slots_.size()) {
    rehash(std::bit_ceil((size_ + words.size()) * 2));
  }
  // Into an empty set every word's first copy is added: the marks come from
  // the few words met again, without each word's place riding along.
  const bool was_empty = size_ == 0;
  const bool by_place = added != nullptr && !was_empty;
  WordArray sorted;
  std::vector<uint32_t, HugePageAllocator<uint32_t>> indices;
  group_by_block(words, slots_.size(), hash, sorted, by_place ? &indices : nullptr);
  // Copies of one word share a block and keep their order, so the first
  // copy is placed and the others find it.
  const size_t mask = slots_.size() - 1;
  size_t count = 0;
  WordArray met_again;
  for (size_t k = 0; k < sorted.size(); ++k) {
    const uint64_t word = sorted[k];
    for (size_t at = hash(word) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == word) {
        if (added != nullptr && was_empty) met_again.push_back(word);
        break;
      }
      if (slots_[at] == 0) {
        slots_[at] = word;
        ++count;
        if (by_place) (*added)[indices[k]] = true;
        break;
      }
    }
  }
  size_ += count;
  sorted = {};
  if (added != nullptr && was_empty) mark_first_copies(words, met_again, *added);
  return count;
}

void FlatWordSet::mark_first_copies(std::span<const uint64_t> words,
                                    std::span<const uint64_t> met_again,
                                    std::vector<bool>& added) {
  added.assign(words.size(), true);
  if (met_again.empty()) return;
  FlatWordSet copied, seen;
  copied.insert_all(met_again);
  for (size_t i = 0; i < words.size(); ++i) {
    if (copied.contains(words[i]) && !seen.insert(words[i])) added[i] = false;
  }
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
  WordArray sorted;
  group_by_block(words, slot_count, hash, sorted, nullptr);
  words = {};
  // The words are distinct: each takes the first free slot from its own.
  const size_t mask = slot_count - 1;
  for (const uint64_t w : sorted) {
    size_t at = hash(w) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = w;
  }
}

}  // namespace vt
