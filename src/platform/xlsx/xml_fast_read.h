// Reading elements of a usual shape at once, for handlers that take whole
// elements from the scanner (see XmlScanner). Each reader accepts only what
// the scanner would read the same way (names, attributes and texts as it
// splits them) and gives null for anything else: a cut-off piece, blanks
// other than single spaces between attributes, other quotes, references,
// comments, other elements.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_scanner.h"

namespace vt::platform::xlsx::fast_read {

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
// pairs, each after one or more spaces. Appends them to `attrs`.
inline const char* read_attrs(const char* q, const char* end, std::vector<XmlAttr>& attrs,
                       bool& self_closing) {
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
    while (q < end && !scanner_detail::name_end(*q)) ++q;
    if (q == name || q == end || *q != '=') return nullptr;
    if (++q == end || *q != '"') return nullptr;
    const char* value = ++q;
    const char* close = scanner_detail::find_either(value, end, '"', '<');
    if (close == end || *close != '"') return nullptr;
    // Filled in place rather than copied in (which stalls on the copy).
    XmlAttr& attr = attrs.emplace_back();
    attr.name = std::string_view(name, static_cast<size_t>(q - 2 - name));
    attr.value = std::string_view(value, static_cast<size_t>(close - value));
    q = close + 1;
  }
}

// Text up to markup at q, with no reference in it: its end ('<'), or null.
inline const char* plain_text(const char* q, const char* end) {
  const char* stop = scanner_detail::find_either(q, end, '<', '&');
  return stop != end && *stop == '<' ? stop : nullptr;
}

}  // namespace vt::platform::xlsx::fast_read
