#include "views/plegado_texto.h"

#include <cstdint>

namespace vt {
namespace {

// Folded forms of U+00C0..U+00FF; nullptr keeps the character (× and ÷).
constexpr const char* kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y",
};

// Latin Extended-A (U+0100..U+017F) in runs that share one base letter.
struct Run {
  uint32_t last;
  const char* folded;
};
constexpr Run kExtendedA[] = {
    {0x105, "a"}, {0x10D, "c"},  {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"},
    {0x131, "i"}, {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"},
    {0x151, "o"}, {0x153, "oe"}, {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"},
    {0x175, "w"}, {0x178, "y"},  {0x17E, "z"}, {0x17F, "s"},
};

const char* fold_latin(uint32_t cp) {
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) {
    for (const Run& r : kExtendedA) {
      if (cp <= r.last) return r.folded;
    }
  }
  return nullptr;
}

// Decodes the two-byte sequence at `s[i]`, the only length that holds the
// characters folded here; 0 when it is something else.
uint32_t two_byte_code_point(std::string_view s, size_t i) {
  const unsigned char c = s[i];
  if ((c & 0xE0) != 0xC0 || i + 1 >= s.size()) return 0;
  const unsigned char c1 = s[i + 1];
  if ((c1 & 0xC0) != 0x80) return 0;
  return (static_cast<uint32_t>(c & 0x1F) << 6) | (c1 & 0x3F);
}

void append_blank(std::string& out, size_t start) {
  if (out.size() > start && out.back() != ' ') out.push_back(' ');
}

}  // namespace

void plegar_texto(std::string_view text, std::string& out) {
  const size_t start = out.size();
  bool pending_blank = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    if (c > ' ' && c < 0x7F) {  // the common case: a visible ASCII character
      if (pending_blank) {
        append_blank(out, start);
        pending_blank = false;
      }
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      pending_blank = true;
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      ++i;
      continue;
    }
    const uint32_t cp = two_byte_code_point(text, i);
    if (cp == 0xA0) {
      pending_blank = true;
      i += 2;
      continue;
    }
    if (cp >= 0x300 && cp <= 0x36F) {
      i += 2;
      continue;
    }
    if (pending_blank) {
      append_blank(out, start);
      pending_blank = false;
    }
    if (const char* folded = cp != 0 ? fold_latin(cp) : nullptr) {
      out.append(folded);
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  // A trailing blank is dropped, as a leading one is.
}

std::string plegar_texto(std::string_view text) {
  std::string out;
  plegar_texto(text, out);
  return out;
}

}  // namespace vt
