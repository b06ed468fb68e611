#include "platform/tk/tcl_text.h"

#include <cstdint>

namespace vt::tk {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What starts at one position of a text.
enum class Kind {
  kInvalid,        // a byte that starts no well-formed sequence: 1 byte
  kNull,           // the byte 00: 1 byte
  kTclNull,        // C0 80: 2 bytes
  kBasic,          // any other character up to U+FFFF, well formed: 1 to 3 bytes
  kSupplementary,  // a four-byte sequence: 4 bytes
  kHighSurrogate,  // ED A0..AF xx: 3 bytes
  kLowSurrogate,   // ED B0..BF xx: 3 bytes
};

struct Unit {
  Kind kind;
  size_t length;
  uint32_t code_point;  // for the characters and the surrogate halves
};

bool continuation(std::string_view s, size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

unsigned char byte_at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// The second byte's range for a lead byte, as the Unicode standard's table
// of well-formed sequences gives it (which excludes overlong forms,
// surrogates and code points beyond U+10FFFF).
bool second_byte_fits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
  }
}

Unit unit_at(std::string_view s, size_t i) {
  const unsigned char lead = byte_at(s, i);
  if (lead == 0x00) return {Kind::kNull, 1, 0};
  if (lead < 0x80) return {Kind::kBasic, 1, lead};
  if (lead == 0xC0 && i + 1 < s.size() && byte_at(s, i + 1) == 0x80) {
    return {Kind::kTclNull, 2, 0};
  }
  if (lead >= 0xC2 && lead <= 0xDF && continuation(s, i + 1)) {
    return {Kind::kBasic, 2, ((lead & 0x1Fu) << 6) | (byte_at(s, i + 1) & 0x3Fu)};
  }
  if (lead >= 0xE0 && lead <= 0xEF && continuation(s, i + 1) && continuation(s, i + 2)) {
    const unsigned char second = byte_at(s, i + 1);
    const uint32_t code_point =
        ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (byte_at(s, i + 2) & 0x3Fu);
    if (lead == 0xED && second >= 0xA0) {
      return {second < 0xB0 ? Kind::kHighSurrogate : Kind::kLowSurrogate, 3, code_point};
    }
    if (second_byte_fits(lead, second)) return {Kind::kBasic, 3, code_point};
  }
  if (lead >= 0xF0 && lead <= 0xF4 && i + 1 < s.size() &&
      second_byte_fits(lead, byte_at(s, i + 1)) && continuation(s, i + 2) &&
      continuation(s, i + 3)) {
    const uint32_t code_point = ((lead & 0x07u) << 18) | ((byte_at(s, i + 1) & 0x3Fu) << 12) |
                                ((byte_at(s, i + 2) & 0x3Fu) << 6) | (byte_at(s, i + 3) & 0x3Fu);
    return {Kind::kSupplementary, 4, code_point};
  }
  return {Kind::kInvalid, 1, 0};
}

void append_code_point(std::string& out, uint32_t c) {
  // Also writes surrogate halves (as three bytes), which Tcl's form needs.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Plain ASCII without null bytes is the same in both forms; most texts are.
bool plain_ascii(std::string_view s) {
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == 0 || b >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool is_standard_utf8(std::string_view tcl_text) {
  if (plain_ascii(tcl_text)) return true;
  for (size_t i = 0; i < tcl_text.size();) {
    const Unit unit = unit_at(tcl_text, i);
    if (unit.kind != Kind::kBasic && unit.kind != Kind::kSupplementary &&
        unit.kind != Kind::kNull) {
      return false;
    }
    i += unit.length;
  }
  return true;
}

bool is_tcl_ready(std::string_view utf8) {
  if (plain_ascii(utf8)) return true;
  for (size_t i = 0; i < utf8.size();) {
    const Unit unit = unit_at(utf8, i);
    if (unit.kind != Kind::kBasic) return false;
    i += unit.length;
  }
  return true;
}

std::string utf8_from_tcl(std::string_view tcl_text) {
  if (is_standard_utf8(tcl_text)) return std::string(tcl_text);
  std::string out;
  out.reserve(tcl_text.size());
  for (size_t i = 0; i < tcl_text.size();) {
    const Unit unit = unit_at(tcl_text, i);
    switch (unit.kind) {
      case Kind::kBasic:
      case Kind::kSupplementary:
      case Kind::kNull:
        out.append(tcl_text.substr(i, unit.length));
        break;
      case Kind::kTclNull:
        out += '\0';
        break;
      case Kind::kHighSurrogate: {
        const Unit next = i + 3 < tcl_text.size() ? unit_at(tcl_text, i + 3) : Unit{};
        if (next.kind == Kind::kLowSurrogate) {
          append_code_point(out, 0x10000 + ((unit.code_point - 0xD800) << 10) +
                                     (next.code_point - 0xDC00));
          i += 6;
          continue;
        }
        out.append(kReplacement);
        break;
      }
      case Kind::kLowSurrogate:
      case Kind::kInvalid:
        out.append(kReplacement);
        break;
    }
    i += unit.length;
  }
  return out;
}

std::string tcl_from_utf8(std::string_view utf8) {
  if (is_tcl_ready(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  for (size_t i = 0; i < utf8.size();) {
    const Unit unit = unit_at(utf8, i);
    switch (unit.kind) {
      case Kind::kBasic:
        out.append(utf8.substr(i, unit.length));
        break;
      case Kind::kNull:
        out.append("\xC0\x80");
        break;
      case Kind::kSupplementary: {
        const uint32_t offset = unit.code_point - 0x10000;
        append_code_point(out, 0xD800 + (offset >> 10));
        append_code_point(out, 0xDC00 + (offset & 0x3FF));
        break;
      }
      case Kind::kTclNull:
      case Kind::kHighSurrogate:
      case Kind::kLowSurrogate:
      case Kind::kInvalid:
        // Not standard UTF-8: each of its bytes is one bad byte.
        for (size_t k = 0; k < unit.length; ++k) out.append(kReplacement);
        break;
    }
    i += unit.length;
  }
  return out;
}

}  // namespace vt::tk
