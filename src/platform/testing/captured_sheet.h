// Test support: a sheet read whole into owned values, for assertions.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/cell.h"
#include "base/result.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/zip_builder.h"
#include "platform/workbook.h"

namespace vt::platform::testing {

struct CapturedCell {
  CellType type = CellType::kEmpty;
  std::string text;  // cell_text of the cell
  double number = 0;
  DateTime date_time;
};

struct CapturedSheet {
  bool headings_called = false;
  std::vector<std::string> headings;
  std::vector<std::vector<CapturedCell>> rows;

  // cell_text of the cell at data row `row`, column `column`.
  const std::string& text(size_t row, size_t column) const { return rows.at(row).at(column).text; }
  CellType type(size_t row, size_t column) const { return rows.at(row).at(column).type; }
};

inline SheetCallbacks capture_into(CapturedSheet& sheet) {
  SheetCallbacks callbacks;
  callbacks.on_headings = [&sheet](const std::vector<std::string>& headings) {
    sheet.headings_called = true;
    sheet.headings = headings;
    return true;
  };
  callbacks.on_row = [&sheet](std::span<const CellRef> cells) {
    std::vector<CapturedCell>& row = sheet.rows.emplace_back();
    for (const CellRef& cell : cells) {
      row.push_back(CapturedCell{cell.type, cell_text(cell), cell.number, cell.date_time});
    }
  };
  return callbacks;
}

inline Result<CapturedSheet> read_captured(std::string_view bytes) {
  CapturedSheet sheet;
  Status read = read_first_sheet_from_memory(bytes, capture_into(sheet));
  if (!read) return read.error();
  return sheet;
}

inline Result<CapturedSheet> read_captured_file(const std::string& path) {
  CapturedSheet sheet;
  Status read = read_first_sheet(path, capture_into(sheet));
  if (!read) return read.error();
  return sheet;
}

// The texts (cell_text) of the column headed `heading` in a workbook's first
// sheet, in row order; an error when the sheet cannot be read or has no such
// column.
inline Result<std::vector<std::string>> read_column(const std::string& path,
                                                    std::string_view heading) {
  Result<CapturedSheet> sheet = read_captured_file(path);
  if (!sheet) return sheet.error();
  const auto at = std::find(sheet->headings.begin(), sheet->headings.end(), heading);
  if (at == sheet->headings.end()) {
    return make_error("no hay columna " + std::string(heading) + " en " + path);
  }
  const size_t column = static_cast<size_t>(at - sheet->headings.begin());
  std::vector<std::string> texts;
  for (size_t row = 0; row < sheet->rows.size(); ++row) texts.push_back(sheet->text(row, column));
  return texts;
}

// The sheet named `name` of an xlsx file, read as the first sheet is read:
// from a copy of the package whose workbook lists that sheet first. An error
// when the file cannot be read or has no such sheet.
inline Result<CapturedSheet> read_captured_sheet(const std::string& path, std::string_view name) {
  std::vector<ZipEntry> entries = read_zip(read_file(path));
  for (ZipEntry& entry : entries) {
    if (entry.name != "xl/workbook.xml") continue;
    std::string& xml = entry.content;
    const size_t sheet = xml.find("<sheet name=\"" + std::string(name) + "\"");
    const size_t list = xml.find("<sheets>");
    if (sheet == std::string::npos || list == std::string::npos) break;
    const size_t end = xml.find("/>", sheet) + 2;
    const std::string element = xml.substr(sheet, end - sheet);
    xml.erase(sheet, end - sheet);
    xml.insert(list + std::string_view("<sheets>").size(), element);
    return read_captured(make_zip(entries));
  }
  return make_error("no hay hoja " + std::string(name) + " en " + path);
}

}  // namespace vt::platform::testing
