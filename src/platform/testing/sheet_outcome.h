// Test support: what reading a sheet part through the sheet handler gives,
// written out so that two reads of it can be compared (the fast path against
// the scanner): every delivery in order, numbers by their bits, and whether
// the read failed, where and why.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/cell.h"
#include "platform/sheet_rows.h"
#include "platform/testing/feed_in_pieces.h"
#include "platform/xlsx/cell_values.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/sheet_part.h"
#include "platform/xlsx/styles.h"

namespace vt::platform::testing {

struct SheetOutcome {
  bool ok = false;
  std::string reason;
  uint64_t offset = 0;
  std::vector<std::string> rows;  // size hint, headings, rows: each cell as kind:value
  friend bool operator==(const SheetOutcome&, const SheetOutcome&) = default;
};

inline std::string describe_cell(const CellRef& c) {
  switch (c.type) {
    case CellType::kEmpty: return "_";
    case CellType::kText: return "T:" + std::string(c.text);
    case CellType::kNumber: return "N:" + std::to_string(std::bit_cast<uint64_t>(c.number));
    case CellType::kBoolean: return "B:" + std::to_string(std::bit_cast<uint64_t>(c.number));
    case CellType::kDateTime: return "D:" + std::to_string(c.date_time.seconds());
  }
  return "?";
}

// Reads `xml` fed in pieces of `piece` bytes (see feed_in_pieces): whole, rows
// of the usual shape go the fast path; one byte at a time, none does.
inline SheetOutcome read_sheet(std::string_view xml, size_t piece,
                               const xlsx::SharedStrings& strings, const xlsx::CellStyles& styles) {
  SheetOutcome out;
  SheetCallbacks callbacks;
  callbacks.on_size_hint = [&](uint64_t rows) { out.rows.push_back("S" + std::to_string(rows)); };
  callbacks.on_headings = [&](const std::vector<std::string>& headings) {
    std::string row = "H";
    for (const std::string& h : headings) row += "|" + h;
    out.rows.push_back(row);
    return true;
  };
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    std::string row = "R";
    for (const CellRef& c : cells) row += "|" + describe_cell(c);
    out.rows.push_back(row);
  };
  SheetRows rows(callbacks);
  xlsx::SheetHandler handler(strings, styles, false, rows, xlsx::kMaxRows);
  xlsx::XmlScanner<xlsx::SheetHandler> scanner(handler);
  out.ok = feed_in_pieces(scanner, xml, piece);
  if (out.ok) rows.finish();
  out.reason = scanner.error_reason();
  out.offset = scanner.error_offset();
  return out;
}

}  // namespace vt::platform::testing
