#include "platform/xlsx/xlsx_reader.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/parallel.h"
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

// One sheet being read: its rows, its handler and its scanner.
struct SheetReading {
  SheetReading(const SheetCallbacks& callbacks, const SharedStrings& strings,
               const CellStyles& styles, bool date1904, uint64_t most_rows, bool mend)
      : rows(callbacks), handler(strings, styles, date1904, rows, most_rows, mend),
        scanner(handler) {}
  SheetRows rows;
  SheetHandler handler;
  XmlScanner<SheetHandler> scanner;
  bool stopped = false;  // its callbacks asked to stop
};

// Feeds the parts' chunks to their scanners: the shared strings first, when
// `has_strings`, then the sheets in order. `strings_done` runs once the
// shared strings are complete, before any sheet.
template <class StringsScanner, class StringsDone>
Status scan_parts(ZipArchive& archive, const std::vector<uint64_t>& order, bool has_strings,
                  StringsScanner& strings, std::vector<std::unique_ptr<SheetReading>>& sheets,
                  StringsDone strings_done) {
  const size_t first_sheet = has_strings ? 1 : 0;
  const size_t last = order.size() - 1;
  // Inflating beside the scan pays where the pool's threads have processors
  // enough for it; with one for all of them (two processors, the caller's
  // thread kept to the other), the inflating thread would only take turns
  // with the cleaning there while this thread waited: here, it inflates
  // each chunk itself.
  InflatePipeline pipeline(archive, order, helper_processors() >= 2);
  for (;;) {
    Result<InflatePipeline::Chunk> chunk = pipeline.next();
    if (!chunk) return chunk.error();
    const size_t part = chunk->part;
    const bool end = chunk->size == 0;
    if (part < first_sheet) {
      const bool ok = end ? strings.finish()
                          : strings.feed(chunk->data, chunk->size, InflatePipeline::kHeadroom);
      pipeline.release(*chunk);
      if (!ok) {
        pipeline.stop();
        const std::string& reason = strings.error_reason();
        if (reason.empty()) return Ok{};
        const uint64_t index = order[part];
        return damaged_part(archive.name(index), line_at(archive, index, strings.error_offset()),
                            reason);
      }
      if (end) strings_done();
      continue;
    }
    SheetReading& sheet = *sheets[part - first_sheet];
    bool ok = true;
    if (!sheet.stopped) {
      ok = end ? sheet.scanner.finish()
               : sheet.scanner.feed(chunk->data, chunk->size, InflatePipeline::kHeadroom);
    }
    pipeline.release(*chunk);
    if (!ok) {
      const std::string& reason = sheet.scanner.error_reason();
      if (!reason.empty()) {
        pipeline.stop();
        const uint64_t index = order[part];
        return damaged_part(archive.name(index),
                            line_at(archive, index, sheet.scanner.error_offset()), reason);
      }
      // Stopped by its callbacks: nothing more of it is wanted.
      sheet.stopped = true;
      if (part == last) {
        pipeline.stop();
        return Ok{};
      }
      continue;
    }
    if (end) {
      if (!sheet.stopped) sheet.rows.finish();
      if (part == last) return Ok{};
    }
  }
}

// Reads the sheets at entries `sheet_parts` of a workbook whose parts are
// `parts`, each through the callbacks at the same position.
Status read_sheets(ZipArchive& archive, const WorkbookParts& parts,
                   const std::vector<uint64_t>& sheet_parts,
                   const std::vector<const SheetCallbacks*>& callbacks, bool mend) {
  CellStyles styles;
  if (parts.styles) {
    Result<CellStyles> read = CellStyles::read(archive, *parts.styles);
    if (!read) return read.error();
    styles = std::move(*read);
  }

  SharedStrings strings;
  if (parts.shared_strings) {
    if (std::optional<uint64_t> size = archive.declared_size(*parts.shared_strings)) {
      strings.reserve_for_part(*size);
    }
  }
  SharedStringsHandler strings_handler(strings, mend);
  XmlScanner<SharedStringsHandler> strings_scanner(strings_handler);
  std::vector<std::unique_ptr<SheetReading>> sheets;
  for (size_t i = 0; i < sheet_parts.size(); ++i) {
    // A row takes at least "<row></row>": the part's size bounds what the
    // sheet may claim to hold.
    constexpr uint64_t kSmallestRow = 11;
    const uint64_t most_rows = archive.declared_size(sheet_parts[i]).value_or(0) / kSmallestRow;
    sheets.push_back(std::make_unique<SheetReading>(*callbacks[i], strings, styles,
                                                    parts.date1904, most_rows, mend));
  }

  std::vector<uint64_t> order;
  if (parts.shared_strings) order.push_back(*parts.shared_strings);
  order.insert(order.end(), sheet_parts.begin(), sheet_parts.end());
  auto strings_done = [&] {
    for (const std::unique_ptr<SheetReading>& sheet : sheets) {
      sheet->rows.shared_texts(strings.texts());
    }
  };
  return scan_parts(archive, order, parts.shared_strings.has_value(), strings_scanner, sheets,
                    strings_done);
}

}  // namespace

Status read_xlsx_first_sheet(ZipArchive& archive, const SheetCallbacks& callbacks) {
  Result<WorkbookParts> parts = locate_workbook_parts(archive);
  if (!parts) return parts.error();
  return read_sheets(archive, *parts, {parts->sheet}, {&callbacks}, false);
}

Status read_xlsx_named_sheets(ZipArchive& archive, std::span<NamedSheet> sheets,
                              bool mend_damaged_cells) {
  std::vector<std::string> names;
  for (const NamedSheet& sheet : sheets) names.push_back(sheet.name);
  Result<WorkbookParts> parts = locate_workbook_parts(archive, names);
  if (!parts) return parts.error();
  std::vector<uint64_t> sheet_parts;
  std::vector<const SheetCallbacks*> callbacks;
  for (size_t i = 0; i < sheets.size(); ++i) {
    sheets[i].found = parts->named_sheets[i].has_value();
    if (!sheets[i].found) continue;
    sheet_parts.push_back(*parts->named_sheets[i]);
    callbacks.push_back(&sheets[i].callbacks);
  }
  if (sheet_parts.empty()) return Ok{};
  return read_sheets(archive, *parts, sheet_parts, callbacks, mend_damaged_cells);
}

}  // namespace vt::platform::xlsx
