// Cleaned phone texts (digits and "+") packed into one 64-bit word each, and
// lists of them: a million restricted numbers in eight megabytes, where
// their texts take thirty-two and more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/flat_word_set.h"

namespace vt {

// The longest text that packs.
inline constexpr size_t kPackedPhoneMax = 16;

// `text` in one word: four bits a character (a digit d as d + 1, "+" as 11),
// the last character in the lowest bits. Distinct texts give distinct
// words. 0 when `text` does not pack: empty, longer than kPackedPhoneMax or
// holding another character.
uint64_t pack_phone(std::string_view text);
// The text of a word made by pack_phone, written at `out` (room for
// kPackedPhoneMax characters); returns its length.
size_t unpack_phone(uint64_t word, char* out);
std::string unpack_phone(uint64_t word);

// Non-empty cleaned phone texts in the order they were added, packed where
// they pack and kept apart where they do not.
class PackedPhoneList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;

    const_iterator() = default;
    const_iterator(const PackedPhoneList* list, size_t at) : list_(list), at_(at) {}
    std::string operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.at_ == b.at_;
    }

   private:
    const PackedPhoneList* list_ = nullptr;
    size_t at_ = 0;
  };

  // Adds `text` (not empty).
  void push_back(std::string_view text);
  // Adds the text of `word`, a word made by pack_phone.
  void push_packed(uint64_t word) { words_.push_back(word); }

  size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  std::string operator[](size_t i) const;
  // The word of the i-th text when it packs; 0 when it does not.
  uint64_t packed(size_t i) const { return is_apart(words_[i]) ? 0 : words_[i]; }
  // The i-th text when it does not pack.
  const std::string& apart(size_t i) const { return apart_[words_[i] & ~kApart]; }
  // Whether every text packs; words() then holds them all, in order.
  bool all_packed() const { return apart_.empty(); }
  std::span<const uint64_t> words() const { return words_; }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, words_.size()}; }

  // Keeps the texts whose mark in `keep` (one per text) is set, in order.
  void retain(const std::vector<bool>& keep);
  void reserve(size_t count) { words_.reserve(count); }
  // The memory set aside for texts not added yet, for another thread to
  // fault in (prefault_pages) while they are added: only until the list
  // grows past it.
  std::span<const uint64_t> unused_room() const {
    return {words_.data() + words_.size(), words_.capacity() - words_.size()};
  }
  void clear();
  friend bool operator==(const PackedPhoneList& a, const PackedPhoneList& b);

 private:
  // A packed word's highest four bits are at most 11: these mark a text
  // kept apart, the rest of the word its place in apart_.
  static constexpr uint64_t kApart = uint64_t{0xF} << 60;
  static bool is_apart(uint64_t word) { return (word & kApart) == kApart; }

  WordArray words_;
  std::vector<std::string> apart_;
};

}  // namespace vt
