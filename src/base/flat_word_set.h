// A set of nonzero 64-bit words laid out for fast membership tests: one
// table of the words themselves, probed linearly. Eight bytes a slot and no
// second place to look, where a set of texts keeps each text apart: for
// values that fit a word (a phone number packed into one, say).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/huge_pages.h"

namespace vt {

// Arrays of words in huge pages where they are large (see huge_pages.h).
using WordArray = std::vector<uint64_t, HugePageAllocator<uint64_t>>;

class FlatWordSet {
 public:
  FlatWordSet() = default;

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  bool contains(uint64_t word) const;
  // Adds `word` (never 0) unless it is there already; true when it was
  // added.
  bool insert(uint64_t word);
  // Adds each of `words` (none of them 0) not there yet, as insert() one by
  // one would; returns how many were added. When `added` is given, it ends
  // with one mark per word of `words`: set for the words that were added
  // (the first copy of each new word), clear for the others. For many words
  // at once: the table grows once, and each word's slot is loaded while the
  // words before it are placed.
  size_t insert_all(std::span<const uint64_t> words, std::vector<bool>* added = nullptr);
  void clear();
  // Makes room for `count` words without regrowing the table.
  void reserve(size_t count);

 private:
  static uint64_t hash(uint64_t word);
  // Puts `word` in its slot unless it is there; the table has room.
  bool place(uint64_t word);
  void rehash(size_t slot_count);

  // 0 for a free slot; a power of two in size, at most half full. In huge
  // pages: filling fresh ordinary pages costs more than placing the words.
  WordArray slots_;
  size_t size_ = 0;
};

}  // namespace vt
