// Writing workbooks with libxlsxwriter, through an atomic file replacement.
#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <cmath>
#include <set>
#include <string>

#include "base/text.h"
#include "platform/atomic_file.h"

namespace vt::platform {
namespace {

constexpr size_t kMaxSheetNameLength = 31;
constexpr std::string_view kForbiddenSheetNameCharacters = "[]:*?/\\";

std::string column_letters(size_t column) {
  std::string letters;
  for (size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

std::string cell_name(size_t row, size_t column) {
  return column_letters(column) + std::to_string(row + 1);
}

Status check_sheet_names(const std::vector<SheetData>& sheets) {
  if (sheets.empty()) return make_error("el libro no tiene ninguna hoja");
  std::set<std::string> seen;
  for (const SheetData& sheet : sheets) {
    const size_t length = utf8_length(sheet.name);
    if (length == 0 || length > kMaxSheetNameLength ||
        sheet.name.find_first_of(kForbiddenSheetNameCharacters) != std::string::npos ||
        sheet.name.front() == '\'' || sheet.name.back() == '\'') {
      return make_error("nombre de hoja no válido: " + sheet.name);
    }
    if (!seen.insert(ascii_upper(sheet.name)).second) {
      return make_error("nombre de hoja repetido: " + sheet.name);
    }
  }
  return Ok{};
}

Error cell_error(const SheetData& sheet, size_t row, size_t column, lxw_error error) {
  if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
    return make_error("el texto de la celda " + cell_name(row, column) + " de la hoja " +
                      sheet.name + " supera los 32.767 caracteres");
  }
  if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE) {
    return make_error("la hoja " + sheet.name + " no cabe en un libro de Excel (celda " +
                      cell_name(row, column) + ")");
  }
  return make_error("no se pudo escribir la celda " + cell_name(row, column) + " de la hoja " +
                    sheet.name + ": " + lxw_strerror(error));
}

Error close_error(lxw_error error) {
  switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
      return make_error("no se pudo crear el archivo");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      return make_error("no se pudo usar un archivo temporal para escribir el libro");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return make_error("memoria insuficiente para escribir el libro");
    default:
      return make_error(std::string("no se pudo escribir el libro: ") + lxw_strerror(error));
  }
}

struct Formats {
  lxw_format* header;
  lxw_format* date_time;
};

lxw_error write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const WriteCell& cell,
                     const Formats& formats) {
  if (const auto* text = std::get_if<std::string>(&cell)) {
    // A text is always a string cell, "=1+1" included: never a formula.
    if (text->empty()) return LXW_NO_ERROR;
    return worksheet_write_string(sheet, row, column, text->c_str(), nullptr);
  }
  if (const auto* whole = std::get_if<int64_t>(&cell)) {
    return worksheet_write_number(sheet, row, column, static_cast<double>(*whole), nullptr);
  }
  if (const auto* real = std::get_if<double>(&cell)) {
    // A spreadsheet cannot hold NaN or infinities: such a cell stays empty.
    if (!std::isfinite(*real)) return LXW_NO_ERROR;
    return worksheet_write_number(sheet, row, column, *real, nullptr);
  }
  if (const auto* moment = std::get_if<DateTime>(&cell)) {
    const CivilDate d = moment->date();
    const CivilTime t = moment->time();
    lxw_datetime value = {d.year, d.month, d.day, t.hour, t.minute, static_cast<double>(t.second)};
    return worksheet_write_datetime(sheet, row, column, &value, formats.date_time);
  }
  return LXW_NO_ERROR;
}

Status write_sheet(lxw_workbook* workbook, const SheetData& data, const Formats& formats) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, data.name.c_str());
  if (sheet == nullptr) return make_error("no se pudo crear la hoja " + data.name);
  for (size_t column = 0; column < data.headings.size(); ++column) {
    lxw_error error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                             data.headings[column].c_str(), formats.header);
    if (error != LXW_NO_ERROR) return cell_error(data, 0, column, error);
  }
  for (size_t row = 0; row < data.rows.size(); ++row) {
    const std::vector<WriteCell>& cells = data.rows[row];
    for (size_t column = 0; column < cells.size(); ++column) {
      if (row + 1 > LXW_ROW_MAX - 1 || column > LXW_COL_MAX - 1) {
        return cell_error(data, row + 1, column, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
      }
      lxw_error error = write_cell(sheet, static_cast<lxw_row_t>(row + 1),
                                   static_cast<lxw_col_t>(column), cells[column], formats);
      if (error != LXW_NO_ERROR) return cell_error(data, row + 1, column, error);
    }
  }
  return Ok{};
}

Status write_xlsx(const std::string& path, const std::vector<SheetData>& sheets) {
  lxw_workbook* workbook = workbook_new(path.c_str());
  if (workbook == nullptr) return make_error("no se pudo crear el libro");
  Formats formats{workbook_add_format(workbook), workbook_add_format(workbook)};
  format_set_bold(formats.header);
  format_set_align(formats.header, LXW_ALIGN_CENTER);
  format_set_border(formats.header, LXW_BORDER_THIN);
  format_set_num_format(formats.date_time, "yyyy-mm-dd hh:mm:ss");
  for (const SheetData& sheet : sheets) {
    Status written = write_sheet(workbook, sheet, formats);
    if (!written) {
      lxw_workbook_free(workbook);
      return written;
    }
  }
  lxw_error closed = workbook_close(workbook);
  if (closed != LXW_NO_ERROR) return close_error(closed);
  return Ok{};
}

}  // namespace

Status write_workbook(const std::string& path, const std::vector<SheetData>& sheets) {
  Status names = check_sheet_names(sheets);
  if (!names) return names;
  return write_file_atomically(path,
                               [&](const std::string& temp) { return write_xlsx(temp, sheets); });
}

}  // namespace vt::platform
