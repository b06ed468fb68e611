// Reading elements of a usual shape at once, for handlers that take whole
// elements from the scanner (see XmlScanner). Each reader accepts only what
// the scanner would read the same way (names, attributes and texts as it
// splits them) and gives null for anything else: a cut-off piece, blanks
// other than single spaces between attributes, other quotes, references,
// comments, other elements.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_scanner.h"

namespace vt::platform::xlsx::fast_read {

// Where attribute values and texts may end in a stretch of bytes: '"' or '<'
// for a value, '<' or '&' for a text. The bytes are marked 64 at a time, once
// each, so that finding the end of a short value is a few operations on the
// marks, where a search from the value's start would first wait for its loads.
class ByteMarks {
 public:
  ByteMarks(const char* begin, const char* end) : begin_(begin), end_(end) {}

  // The first '"' or '<' in [p, end), or end.
  const char* value_end(const char* p) { return find(p, &Block::value_end); }
  // The first '<' or '&' in [p, end), or end.
  const char* text_end(const char* p) { return find(p, &Block::text_end); }

 private:
  struct Block {
    uint64_t value_end = 0;
    uint64_t text_end = 0;
  };
  static constexpr size_t kBlockBytes = 64;

  const char* find(const char* p, uint64_t Block::*marks) {
    for (;;) {
      const size_t offset = static_cast<size_t>(p - begin_);
      const char* block = begin_ + (offset & ~(kBlockBytes - 1));
      if (block != block_at_) mark(block);
      const uint64_t found = (block_.*marks) >> (offset & (kBlockBytes - 1));
      if (found != 0) return p + __builtin_ctzll(found);
      p = block + kBlockBytes;
      if (p >= end_) return end_;
    }
  }

  void mark(const char* block) {
    block_at_ = block;
    block_ = {};
    if (end_ - block >= static_cast<ptrdiff_t>(kBlockBytes)) {
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i lt = _mm_set1_epi8('<');
      const __m128i amp = _mm_set1_epi8('&');
      for (size_t i = 0; i < kBlockBytes; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        const __m128i is_lt = _mm_cmpeq_epi8(bytes, lt);
        const auto bits = [](__m128i m) {
          return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m)));
        };
        block_.value_end |= bits(_mm_or_si128(is_lt, _mm_cmpeq_epi8(bytes, quote))) << i;
        block_.text_end |= bits(_mm_or_si128(is_lt, _mm_cmpeq_epi8(bytes, amp))) << i;
      }
      return;
    }
    // The last bytes, short of a whole block: nothing past end is marked.
    for (ptrdiff_t i = 0; i < end_ - block; ++i) {
      const char c = block[i];
      block_.value_end |= static_cast<uint64_t>(c == '"' || c == '<') << i;
      block_.text_end |= static_cast<uint64_t>(c == '<' || c == '&') << i;
    }
  }

  const char* const begin_;
  const char* const end_;
  const char* block_at_ = nullptr;  // the block marked in block_
  Block block_;
};

inline bool starts(const char* q, const char* end, std::string_view text) {
  return static_cast<size_t>(end - q) >= text.size() &&
         std::memcmp(q, text.data(), text.size()) == 0;
}

// The tag `<name` at q, ended by a blank, '>' or '/': the position after the name.
inline const char* tag_named(const char* q, const char* end, std::string_view name) {
  if (end - q < static_cast<ptrdiff_t>(name.size()) + 2 || q[0] != '<' ||
      std::memcmp(q + 1, name.data(), name.size()) != 0) {
    return nullptr;
  }
  const char after = q[1 + name.size()];
  return after == ' ' || after == '>' || after == '/' ? q + 1 + name.size() : nullptr;
}

// The attributes after a tag name at q, up to and past '>' or "/>": name="value"
// pairs, each after one or more spaces. Each goes to `take(name, value)` as it
// is read; a false from it leaves the tag unread (null).
template <class Take>
inline const char* each_attr(const char* q, const char* end, ByteMarks& marks, bool& self_closing,
                             Take&& take) {
  for (;;) {
    if (q == end) return nullptr;
    if (*q == '>') {
      self_closing = false;
      return q + 1;
    }
    if (*q == '/') {
      if (end - q < 2 || q[1] != '>') return nullptr;
      self_closing = true;
      return q + 2;
    }
    if (*q != ' ') return nullptr;
    while (q < end && *q == ' ') ++q;
    if (q == end) return nullptr;
    if (*q == '>' || *q == '/') continue;
    const char* name = q;
    // Most names in a sheet are one letter (r, s, t): no loop for them.
    if (end - q > 1 && q[1] == '=' && !scanner_detail::name_end(q[0])) {
      ++q;
    } else {
      while (q < end && !scanner_detail::name_end(*q)) ++q;
      if (q == name || q == end || *q != '=') return nullptr;
    }
    if (++q == end || *q != '"') return nullptr;
    const char* value = ++q;
    const char* close = marks.value_end(value);
    if (close == end || *close != '"') return nullptr;
    if (!take(std::string_view(name, static_cast<size_t>(q - 2 - name)),
              std::string_view(value, static_cast<size_t>(close - value)))) {
      return nullptr;
    }
    q = close + 1;
  }
}

// As each_attr, appending the attributes to `attrs`.
inline const char* read_attrs(const char* q, const char* end, ByteMarks& marks,
                              std::vector<XmlAttr>& attrs, bool& self_closing) {
  return each_attr(q, end, marks, self_closing, [&](std::string_view name, std::string_view value) {
    // Filled in place rather than copied in (which stalls on the copy).
    XmlAttr& attr = attrs.emplace_back();
    attr.name = name;
    attr.value = value;
    return true;
  });
}

// Past the blanks at q: text between elements that nobody reads, which the
// scanner skips (writers that indent their XML put it between all tags).
inline const char* skip_blanks(const char* q, const char* end) {
  while (q < end && scanner_detail::is_space(*q)) ++q;
  return q;
}

// Text up to markup at q, with no reference in it: its end ('<'), or null.
inline const char* plain_text(const char* q, const char* end, ByteMarks& marks) {
  const char* stop = marks.text_end(q);
  return stop != end && *stop == '<' ? stop : nullptr;
}

}  // namespace vt::platform::xlsx::fast_read
