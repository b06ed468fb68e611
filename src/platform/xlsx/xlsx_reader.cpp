#include "platform/xlsx/xlsx_reader.h"

#include <algorithm>
#include <vector>

#include "platform/sheet_rows.h"
#include "platform/xlsx/inflate_pipeline.h"
#include "platform/xlsx/package_parts.h"
#include "platform/xlsx/read_errors.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/sheet_part.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/xml_scanner.h"

namespace vt::platform::xlsx {
namespace {

// The line of byte `offset` of a part, found by inflating it again: only a
// failure pays for it, the normal read never counts lines. 0 when unknown.
uint64_t line_at(ZipArchive& archive, uint64_t index, uint64_t offset) {
  Result<PartReader> reader = archive.open_part(index);
  if (!reader) return 0;
  std::vector<char> buffer(64 * 1024);
  uint64_t line = 1;
  uint64_t position = 0;
  while (position < offset) {
    Result<size_t> n = reader->read(buffer.data(), buffer.size());
    if (!n || *n == 0) break;
    const size_t counted = static_cast<size_t>(std::min<uint64_t>(*n, offset - position));
    line += static_cast<uint64_t>(std::count(buffer.data(), buffer.data() + counted, '\n'));
    position += *n;
  }
  return line;
}

// Feeds the parts' chunks to their scanners; the sheet comes last.
// `strings_done` runs once the shared strings are complete, before the sheet.
template <class StringsScanner, class SheetScanner, class StringsDone>
Status scan_parts(ZipArchive& archive, const std::vector<uint64_t>& order, StringsScanner& strings,
                  SheetScanner& sheet, StringsDone strings_done, bool& stopped) {
  const size_t sheet_position = order.size() - 1;
  InflatePipeline pipeline(archive, order);
  for (;;) {
    Result<InflatePipeline::Chunk> chunk = pipeline.next();
    if (!chunk) return chunk.error();
    const bool is_sheet = chunk->part == sheet_position;
    const bool end = chunk->size == 0;
    bool ok;
    if (is_sheet) {
      ok = end ? sheet.finish() : sheet.feed(chunk->data, chunk->size, InflatePipeline::kHeadroom);
    } else {
      ok = end ? strings.finish()
               : strings.feed(chunk->data, chunk->size, InflatePipeline::kHeadroom);
    }
    pipeline.release(*chunk);
    if (!ok) {
      pipeline.stop();
      const std::string& reason = is_sheet ? sheet.error_reason() : strings.error_reason();
      if (reason.empty()) {
        stopped = true;
        return Ok{};
      }
      const uint64_t index = order[chunk->part];
      const uint64_t offset = is_sheet ? sheet.error_offset() : strings.error_offset();
      return damaged_part(archive.name(index), line_at(archive, index, offset), reason);
    }
    if (end && is_sheet) return Ok{};
    if (end) strings_done();
  }
}

}  // namespace

Status read_xlsx_first_sheet(ZipArchive& archive, const SheetCallbacks& callbacks) {
  Result<WorkbookParts> parts = locate_workbook_parts(archive);
  if (!parts) return parts.error();
  CellStyles styles;
  if (parts->styles) {
    Result<CellStyles> read = CellStyles::read(archive, *parts->styles);
    if (!read) return read.error();
    styles = std::move(*read);
  }

  SharedStrings strings;
  if (parts->shared_strings) {
    if (std::optional<uint64_t> size = archive.declared_size(*parts->shared_strings)) {
      strings.reserve_for_part(*size);
    }
  }
  SharedStringsHandler strings_handler(strings);
  XmlScanner<SharedStringsHandler> strings_scanner(strings_handler);
  SheetRows rows(callbacks);
  // A row takes at least "<row></row>": the part's size bounds what the
  // sheet may claim to hold.
  constexpr uint64_t kSmallestRow = 11;
  const uint64_t most_rows = archive.declared_size(parts->sheet).value_or(0) / kSmallestRow;
  SheetHandler sheet_handler(strings, styles, parts->date1904, rows, most_rows);
  XmlScanner<SheetHandler> sheet_scanner(sheet_handler);

  std::vector<uint64_t> order;
  if (parts->shared_strings) order.push_back(*parts->shared_strings);
  order.push_back(parts->sheet);
  bool stopped = false;
  auto strings_done = [&] { rows.shared_texts(strings.texts()); };
  Status scanned =
      scan_parts(archive, order, strings_scanner, sheet_scanner, strings_done, stopped);
  if (!scanned) return scanned;
  if (!stopped) rows.finish();
  return Ok{};
}

}  // namespace vt::platform::xlsx
