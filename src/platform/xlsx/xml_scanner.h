// A streaming XML tokenizer for the two large parts of a workbook (the sheet
// and the shared strings), where a general parser is too slow.
//
// It takes the part in pieces of any size, keeps no more of it than one
// unfinished tag, and still refuses what is not well-formed: tags that do not
// match, tags or references left unfinished, text outside the root element, a
// second root, a DOCTYPE or entity declaration, nesting deeper than 256.
// Namespaces are not resolved: the handler sees local names (after any prefix).
//
// Handler interface (static, the scanner is a template over it):
//   bool start(std::string_view local_name, std::span<const XmlAttr> attrs, int depth);
//   bool end(int depth);                 // the element opened at `depth` closes
//   bool text_wanted() const;            // whether text at this point matters
//   bool text(std::string_view piece);   // decoded text, possibly in several pieces
//   std::string error_reason() const;    // after a false return; empty = stop, not an error
// The root element has depth 1.
//
// A handler may also take whole elements itself, where it knows their usual
// shape and can read them faster than this scanner (optional):
//   bool fast_wanted(int depth) const;   // for an element opening at depth + 1
//   FastScan scan_fast(const char* p, const char* end, int depth);
// scan_fast sees the bytes from the '<' of a start tag to the end of the piece
// and returns `next`, where scanning goes on once it has handled the whole
// element (with the very calls, in the same order, this scanner would have
// made); or `fail_at`, where a call of its own failed (error_reason() says
// why); or neither: nothing was taken, nothing delivered, and the scanner
// reads the element itself. It may only take what this scanner would accept.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_text.h"

namespace vt::platform::xlsx {

struct XmlAttr {
  std::string_view name;
  std::string_view value;  // as written: references not decoded
};

inline constexpr int kMaxXmlDepth = 256;

// What a handler's scan_fast did (see above).
struct FastScan {
  const char* next = nullptr;
  const char* fail_at = nullptr;
};
// The longest unfinished tag, comment or CDATA section carried from one piece
// to the next; beyond it the part is refused.
inline constexpr size_t kMaxPendingMarkup = size_t{1} << 20;

namespace scanner_detail {
// What a byte is to the scanner, looked up rather than compared: whether it
// ends a tag or attribute name, or is a blank, or is the ':' of a prefix.
enum ByteClass : uint8_t { kNameEnd = 1, kBlank = 2, kColon = 4 };
struct ByteClasses {
  uint8_t table[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : {' ', '\t', '\r', '\n', '/', '>', '=', '<', '"', '\''}) {
      table[c] |= kNameEnd;
    }
    for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] |= kBlank;
    table[static_cast<unsigned char>(':')] |= kColon;
  }
};
inline constexpr ByteClasses kByteClasses;
inline uint8_t byte_class(char c) {
  return kByteClasses.table[static_cast<unsigned char>(c)];
}
inline bool is_space(char c) {
  return byte_class(c) & kBlank;
}
inline bool name_end(char c) {
  return byte_class(c) & kNameEnd;
}

// First `c` in [p, end), or null. Tokens are mostly a few bytes long, where a
// plain loop beats the call to memchr; longer runs go to memchr.
inline const char* find_byte(const char* p, const char* end, char c) {
  const char* near_end = end - p > 32 ? p + 32 : end;
  for (; p < near_end; ++p) {
    if (*p == c) return p;
  }
  if (p == end) return nullptr;
  return static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
}

// First byte in [p, end) equal to `a` or `b`, or end. Sixteen bytes at a time.
inline const char* find_either(const char* p, const char* end, char a, char b) {
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  while (p < end && *p != a && *p != b) ++p;
  return p;
}

inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
}  // namespace scanner_detail

template <class Handler>
class XmlScanner {
 public:
  explicit XmlScanner(Handler& handler) : handler_(handler) { names_.resize(1024); }

  // Scans the next piece. The `headroom` bytes before `data` belong to the
  // caller's buffer and may be overwritten (to join an unfinished tag with
  // its end without copying the piece). Returns false on an error or a stop.
  bool feed(char* data, size_t size, size_t headroom) {
    if (done_) return false;
    const char* begin = data;
    const char* end = data + size;
    if (!carry_.empty()) {
      if (carry_.size() <= headroom) {
        char* joined = data - carry_.size();
        std::memcpy(joined, carry_.data(), carry_.size());
        begin = joined;
      } else {
        joined_.assign(carry_);
        joined_.append(data, size);
        begin = joined_.data();
        end = begin + joined_.size();
      }
      carry_.clear();
    }
    return scan_and_carry(begin, end);
  }

  // Ends the part: whatever is unfinished is an error.
  bool finish() {
    if (done_) return false;
    if (!carry_.empty()) {
      std::string rest;
      rest.swap(carry_);
      const char* stop = scan(rest.data(), rest.data() + rest.size(), true);
      if (stop == nullptr) return false;
    }
    if (depth_ > 0) {
      return fail_at(offset_, "elemento <" + excerpt(top_name()) + "> sin cerrar");
    }
    if (!root_closed_) return fail_at(offset_, "la parte está vacía");
    done_ = true;
    return true;
  }

  // After a false return: the reason (empty when the handler asked to stop)
  // and the offset in the part where it was found.
  const std::string& error_reason() const { return error_reason_; }
  uint64_t error_offset() const { return error_offset_; }

 private:
  bool scan_and_carry(const char* begin, const char* end) {
    begin_ = begin;
    const char* rest = scan(begin, end, false);
    if (rest == nullptr) return false;
    offset_ += static_cast<uint64_t>(rest - begin);
    if (static_cast<size_t>(end - rest) > kMaxPendingMarkup) {
      return fail_at(offset_, "marca sin terminar de más de 1 MiB");
    }
    carry_.assign(rest, static_cast<size_t>(end - rest));
    return true;
  }

  // Scans [p, end). Returns where an unfinished token starts (end when none),
  // or nullptr on an error or a stop. With `final`, unfinished is an error.
  const char* scan(const char* p, const char* end, bool final) {
    begin_ = p;
    if (offset_ == 0 && !bom_checked_) {
      if (end - p < 3 && !final) return p;
      bom_checked_ = true;
      if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    }
    while (p < end) {
      if (*p != '<') {
        p = scan_text(p, end, final);
      } else {
        p = scan_markup(p, end, final);
      }
      if (p == nullptr) return nullptr;
      if (unfinished_) {
        unfinished_ = false;
        return p;
      }
    }
    return end;
  }

  const char* scan_text(const char* p, const char* end, bool final) {
    if (depth_ == 0 || !handler_.text_wanted()) {
      const char* lt = scanner_detail::find_byte(p, end, '<');
      if (lt == nullptr) lt = end;
      if (depth_ == 0) {
        for (const char* q = p; q < lt; ++q) {
          if (!scanner_detail::is_space(*q)) return fail(q, "texto fuera del elemento raíz");
        }
      }
      return lt;
    }
    for (;;) {
      // Text runs up to markup or a reference; cell texts are short.
      const char* stop = scanner_detail::find_either(p, end, '<', '&');
      if (stop > p && !handler_.text(std::string_view(p, static_cast<size_t>(stop - p)))) {
        return fail_handler(p);
      }
      if (stop == end || *stop == '<') return stop;
      const char* amp = stop;
      const char* lt = scanner_detail::find_byte(amp, end, '<');
      if (lt == nullptr) lt = end;
      constexpr ptrdiff_t kLongestReference = 16;
      const ptrdiff_t window = std::min(lt - amp, kLongestReference);
      const char* semi =
          static_cast<const char*>(std::memchr(amp, ';', static_cast<size_t>(window)));
      if (semi == nullptr) {
        if (lt == end && end - amp < kLongestReference && !final) return pending(amp);
        return fail(amp, "referencia mal formada");
      }
      reference_.clear();
      std::string_view name(amp + 1, static_cast<size_t>(semi - amp - 1));
      if (!append_reference(reference_, name)) {
        return fail(amp, "referencia desconocida: &" + excerpt(name) + ";");
      }
      if (!handler_.text(reference_)) return fail_handler(amp);
      p = semi + 1;
    }
  }

  const char* scan_markup(const char* p, const char* end, bool final) {
    if (end - p < 2) return unfinished(p, final);
    switch (p[1]) {
      case '/':
        return scan_end_tag(p, end, final);
      case '?':
        return scan_until(p, p + 2, end, "?>", final);
      case '!':
        return scan_declaration(p, end, final);
      default:
        if constexpr (requires(Handler& h) { h.scan_fast(p, end, 0); }) {
          // An element at depth + 1 closes within the depth limit or is not taken.
          if (depth_ > 0 && depth_ + 8 < kMaxXmlDepth && handler_.fast_wanted(depth_)) {
            const FastScan taken = handler_.scan_fast(p, end, depth_);
            if (taken.fail_at != nullptr) return fail_handler(taken.fail_at);
            if (taken.next != nullptr) return taken.next;
          }
        }
        return scan_start_tag(p, end, final);
    }
  }

  const char* scan_end_tag(const char* p, const char* end, bool final) {
    // Nearly always the end tag is exactly "</" + the open element's name + ">".
    if (depth_ > 0) {
      const std::string_view top = top_name();
      if (static_cast<size_t>(end - p) >= top.size() + 3 && p[2 + top.size()] == '>' &&
          scanner_detail::same_name(std::string_view(p + 2, top.size()), top)) {
        if (!handler_.end(depth())) return fail_handler(p);
        pop_name();
        return p + 3 + top.size();
      }
    }
    return scan_other_end_tag(p, end, final);
  }

  // An end tag with blanks before its ">", cut off by the end of the piece,
  // or wrong.
  [[gnu::noinline]] const char* scan_other_end_tag(const char* p, const char* end, bool final) {
    const char* gt = scanner_detail::find_byte(p + 2, end, '>');
    if (gt == nullptr) return unfinished(p, final);
    const char* name_end = gt;
    while (name_end > p + 2 && scanner_detail::is_space(name_end[-1])) --name_end;
    std::string_view name(p + 2, static_cast<size_t>(name_end - p - 2));
    if (depth_ == 0) return fail(p, "etiqueta de cierre </" + excerpt(name) + "> sin apertura");
    if (!scanner_detail::same_name(name, top_name())) {
      return fail(p, "etiqueta de cierre </" + excerpt(name) + "> no corresponde a <" +
                         excerpt(top_name()) + ">");
    }
    if (!handler_.end(depth())) return fail_handler(p);
    pop_name();
    return gt + 1;
  }

  const char* scan_until(const char* p, const char* from, const char* end, std::string_view stop,
                         bool final) {
    std::string_view rest(from, static_cast<size_t>(end - from));
    size_t at = rest.find(stop);
    if (at == std::string_view::npos) return unfinished(p, final);
    return from + at + stop.size();
  }

  const char* scan_declaration(const char* p, const char* end, bool final) {
    const size_t available = static_cast<size_t>(end - p);
    auto starts = [&](std::string_view word) {
      return available >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
    };
    auto may_start = [&](std::string_view word) {
      return available < word.size() && std::memcmp(p, word.data(), available) == 0;
    };
    if (starts("<!--")) return scan_until(p, p + 4, end, "-->", final);
    if (starts("<![CDATA[")) {
      std::string_view rest(p + 9, available - 9);
      size_t at = rest.find("]]>");
      if (at == std::string_view::npos) return unfinished(p, final);
      if (depth_ == 0) return fail(p, "texto fuera del elemento raíz");
      if (handler_.text_wanted() && !handler_.text(rest.substr(0, at))) return fail_handler(p);
      return p + 9 + at + 3;
    }
    if (starts("<!DOCTYPE")) return fail(p, "declaración DOCTYPE no permitida");
    if (starts("<!ENTITY")) return fail(p, "declaración de entidad no permitida");
    if (may_start("<!--") || may_start("<![CDATA[") || may_start("<!DOCTYPE") ||
        may_start("<!ENTITY")) {
      return unfinished(p, final);
    }
    return fail(p, "marca no válida");
  }

  const char* scan_start_tag(const char* p, const char* end, bool final) {
    using scanner_detail::is_space;
    const char* q = p + 1;
    const char* colon = nullptr;  // the last ':' of the name
    for (;;) {
      using namespace scanner_detail;
      while (q < end && !(byte_class(*q) & (kNameEnd | kColon))) ++q;
      if (q == end || *q != ':') break;
      colon = q++;
    }
    if (q == end) return unfinished(p, final);
    if (q == p + 1) return fail(p, "etiqueta sin nombre");
    const std::string_view name(p + 1, static_cast<size_t>(q - p - 1));
    const std::string_view local =
        colon == nullptr ? name : std::string_view(colon + 1, static_cast<size_t>(q - colon - 1));
    size_t attr_count = 0;
    bool self_closing = false;
    for (;;) {
      const char* before_space = q;
      while (q < end && is_space(*q)) ++q;
      if (q == end) return unfinished(p, final);
      if (*q == '>') {
        ++q;
        break;
      }
      if (*q == '/') {
        if (q + 1 == end) return unfinished(p, final);
        if (q[1] != '>') return fail(q, "etiqueta mal formada");
        q += 2;
        self_closing = true;
        break;
      }
      if (q == before_space) return fail(q, "atributos sin separar");
      const char* attr_name = q;
      while (q < end && !scanner_detail::name_end(*q)) ++q;
      if (q == end) return unfinished(p, final);
      if (q == attr_name) return fail(q, "atributo mal formado");
      std::string_view attr(attr_name, static_cast<size_t>(q - attr_name));
      while (q < end && is_space(*q)) ++q;
      if (q == end) return unfinished(p, final);
      if (*q != '=') return fail(q, "atributo sin valor");
      ++q;
      while (q < end && is_space(*q)) ++q;
      if (q == end) return unfinished(p, final);
      const char quote = *q;
      if (quote != '"' && quote != '\'') return fail(q, "valor de atributo sin comillas");
      const char* value = q + 1;
      const char* close = scanner_detail::find_either(value, end, quote, '<');
      if (close == end) return unfinished(p, final);
      if (*close == '<') return fail(q, "'<' dentro de un atributo");
      if (attr_count == attrs_.size()) attrs_.resize(attr_count * 2 + 8);
      attrs_[attr_count++] =
          XmlAttr{attr, std::string_view(value, static_cast<size_t>(close - value))};
      q = close + 1;
    }
    if (root_closed_) return fail(p, "contenido después del elemento raíz");
    if (depth() >= kMaxXmlDepth) return fail(p, "anidamiento de más de 256 niveles");
    const std::span<const XmlAttr> attrs(attrs_.data(), attr_count);
    if (!self_closing && depth_ > 0) {
      // Most elements of a sheet hold a short text and close at once:
      // <v>12</v>. Such a leaf, its text free of markup and references and
      // its end tag in this piece, goes to the handler straight away.
      const char* text_end = scanner_detail::find_either(q, end, '<', '&');
      if (end - text_end > static_cast<ptrdiff_t>(name.size() + 2) && text_end[0] == '<' &&
          text_end[1] == '/' && text_end[2 + name.size()] == '>' &&
          scanner_detail::same_name(std::string_view(text_end + 2, name.size()), name)) {
        const int leaf_depth = depth_ + 1;
        if (!handler_.start(local, attrs, leaf_depth)) return fail_handler(p);
        if (text_end > q && handler_.text_wanted() &&
            !handler_.text(std::string_view(q, static_cast<size_t>(text_end - q)))) {
          return fail_handler(q);
        }
        if (!handler_.end(leaf_depth)) return fail_handler(text_end);
        return text_end + 3 + name.size();
      }
    }
    push_name(name, end);
    if (!handler_.start(local, attrs, depth())) return fail_handler(p);
    if (self_closing) {
      if (!handler_.end(depth())) return fail_handler(p);
      pop_name();
    }
    return q;
  }

  int depth() const { return depth_; }
  std::string_view top_name() const {
    const size_t start = name_starts_[depth_ - 1];
    return std::string_view(names_.data() + start, names_used_ - start);
  }
  // Called before every element, whose name lies in a buffer ending at
  // `end`: a short name is copied as one block of kNameBlock bytes when the
  // buffer holds that many, the stack keeping that much room to spare.
  static constexpr size_t kNameBlock = 16;
  void push_name(std::string_view name, const char* end) {
    if (names_used_ + name.size() + kNameBlock > names_.size()) {
      names_.resize(2 * (names_used_ + name.size() + kNameBlock));
    }
    name_starts_[depth_++] = names_used_;
    char* out = names_.data() + names_used_;
    if (name.size() <= kNameBlock && static_cast<size_t>(end - name.data()) >= kNameBlock) {
      std::memcpy(out, name.data(), kNameBlock);
    } else {
      std::memcpy(out, name.data(), name.size());
    }
    names_used_ += name.size();
  }
  void pop_name() {
    names_used_ = name_starts_[--depth_];
    if (depth_ == 0) root_closed_ = true;
  }

  const char* pending(const char* p) {
    unfinished_ = true;
    return p;
  }
  const char* unfinished(const char* p, bool final) {
    if (final) return fail(p, "etiqueta sin terminar");
    return pending(p);
  }
  const char* fail(const char* at, std::string reason) {
    fail_at(offset_ + static_cast<uint64_t>(at - begin_), std::move(reason));
    return nullptr;
  }
  const char* fail_handler(const char* at) { return fail(at, handler_.error_reason()); }
  bool fail_at(uint64_t offset, std::string reason) {
    done_ = true;
    error_offset_ = offset;
    error_reason_ = std::move(reason);
    return false;
  }

  Handler& handler_;
  std::string carry_;
  std::string joined_;
  std::string reference_;
  // Element stack: the open elements' names packed in one buffer.
  std::vector<char> names_;
  size_t names_used_ = 0;
  size_t name_starts_[kMaxXmlDepth + 1] = {};
  int depth_ = 0;
  std::vector<XmlAttr> attrs_;
  const char* begin_ = nullptr;  // where the bytes being scanned start
  bool unfinished_ = false;      // the last step stopped at an unfinished token
  uint64_t offset_ = 0;          // part offset of begin_
  bool bom_checked_ = false;
  bool root_closed_ = false;
  bool done_ = false;
  std::string error_reason_;
  uint64_t error_offset_ = 0;
};

}  // namespace vt::platform::xlsx
