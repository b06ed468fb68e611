#include "dispatch/packed_phone.h"

namespace vt {

uint64_t pack_phone(std::string_view text) {
  if (text.empty() || text.size() > kPackedPhoneMax) return 0;
  uint64_t word = 0;
  for (const char c : text) {
    uint64_t nibble;
    if (c >= '0' && c <= '9') {
      nibble = static_cast<uint64_t>(c - '0') + 1;
    } else if (c == '+') {
      nibble = 11;
    } else {
      return 0;
    }
    word = word << 4 | nibble;
  }
  return word;
}

size_t unpack_phone(uint64_t word, char* out) {
  char reversed[kPackedPhoneMax];
  size_t n = 0;
  for (; word != 0 && n < kPackedPhoneMax; word >>= 4) {
    const unsigned nibble = static_cast<unsigned>(word & 0xF);
    reversed[n++] = nibble == 11 ? '+' : static_cast<char>('0' + nibble - 1);
  }
  for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

std::string unpack_phone(uint64_t word) {
  char text[kPackedPhoneMax];
  return std::string(text, unpack_phone(word, text));
}

void PackedPhoneList::push_back(std::string_view text) {
  if (const uint64_t word = pack_phone(text)) {
    words_.push_back(word);
    return;
  }
  words_.push_back(kApart | apart_.size());
  apart_.emplace_back(text);
}

std::string PackedPhoneList::operator[](size_t i) const {
  return is_apart(words_[i]) ? apart(i) : unpack_phone(words_[i]);
}

void PackedPhoneList::retain(const std::vector<bool>& keep) {
  std::vector<std::string> kept_apart;
  size_t to = 0;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (!keep[i]) continue;
    if (is_apart(words_[i])) {
      kept_apart.push_back(std::move(apart_[words_[i] & ~kApart]));
      words_[to++] = kApart | (kept_apart.size() - 1);
    } else {
      words_[to++] = words_[i];
    }
  }
  words_.resize(to);
  apart_ = std::move(kept_apart);
}

void PackedPhoneList::clear() {
  words_.clear();
  apart_.clear();
}

bool operator==(const PackedPhoneList& a, const PackedPhoneList& b) {
  return a.words_ == b.words_ && a.apart_ == b.apart_;
}

}  // namespace vt
