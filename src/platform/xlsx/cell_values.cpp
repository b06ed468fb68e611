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

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  text = strip(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Whole numbers of up to 15 digits (phone numbers, counts) are exact as
  // doubles: no need for the general conversion.
  if (text.size() <= 15) {
    uint64_t whole = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (i == text.size()) return static_cast<double>(whole);
  }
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
  std::string_view text(buffer.data() + from, buffer.size() - from);
  if (text.size() > kMaxCellCharacters && utf8_length(text) > kMaxCellCharacters) {
    return std::string("texto de celda de más de 32.767 caracteres");
  }
  if (!is_valid_utf8(text)) return std::string("texto con codificación UTF-8 no válida");
  return std::nullopt;
}

}  // namespace vt::platform::xlsx
