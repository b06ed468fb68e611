/*
 * Works on the raw bytes of UTF-8 text: it strips spaces, counts and cuts by code point, formats
 * numbers and substitutes pieces. Trimming rests on two local recognisers that report the byte
 * length of a space character, so a character is removed whole or left alone. The trimmed text and
 * the prefix are views into the caller's bytes and last only as long as those do; the other text
 * results are new strings.
 */
#include "base/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vt {
namespace {

// Length in bytes of the white-space character at `p`, or 0.
size_t space_at_start(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = s[0];
  // Tab to carriage return are five consecutive codes; 0x1C to 0x1F are the ASCII separator
  // controls.
  if (c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f)) return 1;
  // The casts matter: where char is signed, s[1] holds a negative value for such bytes and would
  // never equal 0xA0.
  if (s.size() >= 2 && c == 0xC2 && (static_cast<unsigned char>(s[1]) == 0xA0 ||
                                     static_cast<unsigned char>(s[1]) == 0x85)) {
    return 2;
  }
  if (s.size() >= 3) {
    unsigned char c1 = s[1], c2 = s[2];
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                // U+1680
    if (c == 0xE2 && c1 == 0x80 &&
        ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) {
      return 3;                                                          // U+2000..200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                // U+3000
  }
  return 0;
}

// Tries tails of one, two and three bytes and accepts one only when a space character fills it
// exactly. For a text ending in C2 A0, the tail A0 is no space, then C2 A0 matches with length 2.
// A tail such as " a" starts with a space but gives 1, not 2, and is refused.
size_t space_at_end(std::string_view s) {
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    std::string_view tail = s.substr(s.size() - len);
    if (space_at_start(tail) == len) return len;
  }
  return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
  // Most texts begin and end with a visible ASCII character: nothing to remove.
  auto visible = [](char c) { return c > ' ' && c < 0x7F; };
  if (!text.empty() && visible(text.front()) && visible(text.back())) return text;
  while (size_t n = space_at_start(text)) text.remove_prefix(n);
  while (size_t n = space_at_end(text)) text.remove_suffix(n);
  return text;
}

size_t utf8_length(std::string_view text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx; counting the others counts characters, so C3 A9
  // adds one.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string_view utf8_prefix(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts only where the next character begins, so the last one kept retains its continuation
      // bytes. With character starts at bytes 0, 1 and 3 and a count of 2, the cut falls at byte
      // 3.
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

std::string format_fixed(double value, int decimals) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  if (n < 0) return {};
  // snprintf returns the full length without the terminator, so a result of 512 or more was cut
  // short in buf and is printed again below.
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
  // The extra byte takes the terminator and is dropped by the resize.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
  big.resize(n);
  return big;
}

std::string group_thousands(int64_t value) {
  // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it as
  // signed would overflow.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  int lead = static_cast<int>(digits.size() % 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains. For 1234 lead is 1, so it falls
    // before index 1; for 123456 lead is 0 and index 0 is skipped, leaving index 3.
    if (i != 0 && (static_cast<int>(i) - lead) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return value < 0 ? "-" + out : out;
}

std::string number_text(double value) {
  // The bound keeps the cast within long long. NaN, infinities, fractions and larger values go to
  // to_chars, and negative zero comes out as "0".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return {};
  return std::string(buf, end);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty pattern is found at every position without advancing pos, so the loop would not end.
  if (from.empty()) return std::string(text);
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes after the match in the source, so inserted text is not searched again:
    // "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace vt
