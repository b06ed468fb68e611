// Test support: BIFF8 workbook streams (what an .xls file keeps in its
// "Workbook" stream) built record by record, for the .xls reader's tests
// and the fuzzers' seeds. Header-only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vt::platform::testing::biff {

inline std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16)); }
inline std::string le64(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return le32(static_cast<uint32_t>(bits)) + le32(static_cast<uint32_t>(bits >> 32));
}

inline std::string record(uint16_t type, std::string_view body) {
  return le16(type) + le16(static_cast<uint16_t>(body.size())) + std::string(body);
}

// A BIFF8 BOF: 0x0005 workbook globals, 0x0010 worksheet, 0x0020 chart.
inline std::string bof(uint16_t substream, uint16_t version = 0x0600) {
  return record(0x0809, le16(version) + le16(substream) + std::string(12, '\0'));
}
inline std::string eof() { return record(0x000A, ""); }

// The characters of a text as stored: one byte each (Latin-1), or UTF-16.
inline std::string chars8(std::string_view latin1) { return std::string(latin1); }
inline std::string chars16(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += le16(static_cast<uint16_t>(c));
  return out;
}
// XLUnicodeString: 16-bit character count, option byte, characters.
inline std::string text8(std::string_view latin1) {
  return le16(static_cast<uint16_t>(latin1.size())) + '\0' + chars8(latin1);
}
inline std::string text16(std::u16string_view text) {
  return le16(static_cast<uint16_t>(text.size())) + '\x01' + chars16(text);
}

inline std::string cell_header(uint16_t row, uint16_t column, uint16_t xf) {
  return le16(row) + le16(column) + le16(xf);
}
inline std::string label_sst(uint16_t row, uint16_t column, uint32_t index, uint16_t xf = 15) {
  return record(0x00FD, cell_header(row, column, xf) + le32(index));
}
inline std::string label(uint16_t row, uint16_t column, std::string_view xl_string, uint16_t xf = 15) {
  return record(0x0204, cell_header(row, column, xf) + std::string(xl_string));
}
inline std::string number(uint16_t row, uint16_t column, double value, uint16_t xf = 15) {
  return record(0x0203, cell_header(row, column, xf) + le64(value));
}
inline std::string rk(uint16_t row, uint16_t column, uint32_t rk_value, uint16_t xf = 15) {
  return record(0x027E, cell_header(row, column, xf) + le32(rk_value));
}
inline std::string boolerr(uint16_t row, uint16_t column, uint8_t value, bool error, uint16_t xf = 15) {
  return record(0x0205, cell_header(row, column, xf) + static_cast<char>(value) + static_cast<char>(error));
}
inline std::string blank(uint16_t row, uint16_t column, uint16_t xf = 15) {
  return record(0x0201, cell_header(row, column, xf));
}
// A formula cell with its cached result (8 bytes: a double, or a special
// result) and the formula "=1" after it.
inline std::string formula(uint16_t row, uint16_t column, std::string_view result, uint16_t xf = 15) {
  return record(0x0006, cell_header(row, column, xf) + std::string(result) + le16(0) + le32(0) +
                            le16(3) + std::string("\x1E\x01\x00", 3));
}
inline std::string number_result(double value) { return le64(value); }
// 0 text (a STRING record follows), 1 boolean, 2 error, 3 empty text.
inline std::string special_result(uint8_t kind, uint8_t value = 0) {
  return std::string{static_cast<char>(kind), '\0', static_cast<char>(value), '\0', '\0', '\0'} +
         le16(0xFFFF);
}
inline std::string string_result(std::string_view xl_string) { return record(0x0207, xl_string); }
inline std::string continued(std::string_view body) { return record(0x003C, body); }

// Shared strings: the SST record's counts and the start of its texts.
inline std::string sst_head(uint32_t count) { return le32(count) + le32(count); }

// XF records: the first 16 with the general format, then one per format id.
inline std::string xf(uint16_t format_id) {
  return record(0x00E0, le16(0) + le16(format_id) + std::string(16, '\0'));
}
inline std::string format(uint16_t id, std::string_view code) {
  return record(0x041E, le16(id) + text8(code));
}
inline std::string standard_xfs(const std::vector<uint16_t>& extra_formats = {}) {
  std::string out;
  for (int i = 0; i < 16; ++i) out += xf(0);
  for (uint16_t id : extra_formats) out += xf(id);
  return out;
}

// A workbook stream: globals (BOF, `globals`, one BOUNDSHEET pointing at the
// sheet, EOF), then the sheet (BOF, `sheet`, EOF).
inline std::string workbook(std::string_view globals, std::string_view sheet) {
  const std::string sheet_name = le16(0) + std::string("\x05\x00Hoja1", 7);  // visible worksheet, 5 characters
  const size_t offset = bof(0x0005).size() + globals.size() + 4 + 4 + sheet_name.size() + eof().size();
  const std::string head = bof(0x0005) + std::string(globals) +
                           record(0x0085, le32(static_cast<uint32_t>(offset)) + sheet_name) + eof();
  return head + bof(0x0010) + std::string(sheet) + eof();
}

}  // namespace vt::platform::testing::biff
