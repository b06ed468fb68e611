// Fuzzes the sheet handler's fast path against the scanner: the sheet part of
// an input in xlsx_parts_fuzzer's format (whose shared strings and styles
// parts, when they read, give the texts and the styles) is read whole, where
// rows of the usual shape are taken at once, and one byte at a time, where
// no row is ever whole and the scanner reads everything itself. Both must
// give the same rows and fail the same way at the same place.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "parts_input.h"
#include "platform/sheet_rows.h"
#include "platform/testing/feed_in_pieces.h"
#include "platform/testing/zip_builder.h"
#include "platform/xlsx/cell_values.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/sheet_part.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/zip_archive.h"

namespace {

using namespace vt;
using namespace vt::platform;
using namespace vt::platform::xlsx;

struct Outcome {
  bool ok = false;
  std::string reason;
  uint64_t offset = 0;
  std::string rows;  // every delivery, written out
};

void describe(const CellRef& c, std::string& out) {
  switch (c.type) {
    case CellType::kEmpty: out += "|_"; return;
    case CellType::kText: out += "|T:"; out += c.text; return;
    // Numbers by their bits: the two reads must agree exactly.
    case CellType::kNumber: out += "|N:" + std::to_string(std::bit_cast<uint64_t>(c.number)); return;
    case CellType::kBoolean: out += "|B:" + std::to_string(std::bit_cast<uint64_t>(c.number)); return;
    case CellType::kDateTime: out += "|D:" + std::to_string(c.date_time.seconds()); return;
  }
}

Outcome read(std::string_view sheet, size_t piece, const SharedStrings& strings,
             const CellStyles& styles) {
  Outcome out;
  SheetCallbacks callbacks;
  callbacks.on_size_hint = [&](uint64_t rows) { out.rows += "S" + std::to_string(rows) + "\n"; };
  callbacks.on_headings = [&](const std::vector<std::string>& headings) {
    out.rows += "H";
    for (const std::string& h : headings) out.rows += "|" + h;
    out.rows += "\n";
    return true;
  };
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    out.rows += "R";
    for (const CellRef& c : cells) describe(c, out.rows);
    out.rows += "\n";
  };
  SheetRows rows(callbacks);
  SheetHandler handler(strings, styles, false, rows, kMaxRows);
  XmlScanner<SheetHandler> scanner(handler);
  out.ok = testing::feed_in_pieces(scanner, sheet, piece);
  if (out.ok) rows.finish();
  out.reason = scanner.error_reason();
  out.offset = scanner.error_offset();
  return out;
}

SharedStrings shared_strings(std::string_view part) {
  SharedStrings strings;
  SharedStringsHandler handler(strings);
  XmlScanner<SharedStringsHandler> scanner(handler);
  if (!part.empty() && testing::feed_in_pieces(scanner, part, part.size())) return strings;
  return SharedStrings();
}

CellStyles cell_styles(const std::string& part) {
  if (part.empty()) return CellStyles();
  testing::XlsxParts xlsx;
  xlsx.styles = part;
  const std::string bytes = testing::make_xlsx(xlsx);  // the archive reads it in place
  Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
  if (!archive) return CellStyles();
  std::optional<uint64_t> index = archive->find("xl/styles.xml");
  if (!index) return CellStyles();
  Result<CellStyles> styles = CellStyles::read(*archive, *index);
  return styles ? std::move(*styles) : CellStyles();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = vt::platform::fuzzing::split_parts(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const SharedStrings strings = shared_strings(parts[1]);
  const CellStyles styles = cell_styles(parts[2]);
  const std::string& sheet = parts[0];
  if (sheet.empty()) return 0;
  const Outcome whole = read(sheet, sheet.size(), strings, styles);
  const Outcome by_byte = read(sheet, 1, strings, styles);
  if (whole.ok != by_byte.ok || whole.reason != by_byte.reason ||
      whole.offset != by_byte.offset || whole.rows != by_byte.rows) {
    std::abort();
  }
  return 0;
}
