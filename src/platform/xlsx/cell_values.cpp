#include "platform/xlsx/cell_values.h"

#include <charconv>
#include <cmath>

#include "base/text.h"
#include "platform/xlsx/xml_text.h"

namespace vt::platform::xlsx {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view strip(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads `width` digits at `pos`; -1 when they are not all digits.
int digits_at(std::string_view text, size_t pos, size_t width) {
  if (pos + width > text.size()) return -1;
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Plain decimals ("45362.81458333333", "-2.5", "3193659145") whose digits,
// taken as one whole number, stay below 2^53: that number and the power of
// ten it is divided by are both exact as doubles, and IEEE division rounds
// their quotient correctly, which is what the general conversion gives.
// Anything else (more digits, exponents, "1.", ".5") has no value here.
std::optional<double> parse_plain_decimal(std::string_view text) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18};
  constexpr uint64_t kExactLimit = uint64_t{1} << 53;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // At most 18 digits and a point: the whole number cannot overflow.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t digits = 0;
  size_t point = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
    } else if (c == '.' && point == text.size() && i > 0 && i + 1 < text.size()) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  if (digits > kExactLimit) return std::nullopt;
  const size_t decimals = point == text.size() ? 0 : text.size() - point - 1;
  const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  text = strip(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (std::optional<double> plain = parse_plain_decimal(text)) return plain;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<DateTime> parse_iso_date_time(std::string_view text) {
  text = strip(text);
  const int year = digits_at(text, 0, 4), month = digits_at(text, 5, 2),
            day = digits_at(text, 8, 2);
  if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (text.size() > 10) {
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    hour = digits_at(text, 11, 2), minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || text[13] != ':' || text[16] != ':') {
      return std::nullopt;
    }
  }
  return DateTime::from_civil(year, month, day, hour, minute, second);
}

std::optional<std::string> finish_cell_text(std::string& buffer, size_t from) {
  decode_x_escapes(buffer, from);
  return check_cell_text(std::string_view(buffer.data() + from, buffer.size() - from));
}

std::optional<std::string> check_cell_text(std::string_view text) {
  if (text.size() > kMaxCellCharacters && utf8_length(text) > kMaxCellCharacters) {
    return std::string(kCellTooLong);
  }
  if (!is_valid_utf8(text)) return std::string("texto con codificación UTF-8 no válida");
  return std::nullopt;
}

}  // namespace vt::platform::xlsx
