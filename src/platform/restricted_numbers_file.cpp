/*
 * Collects the cleaned phones of a workbook's first sheet: the headings callback picks the column,
 * then each row's cell there is cleaned and added to a set.
 */
#include "platform/restricted_numbers_file.h"

#include <optional>
#include <utility>

#include "intake/limpieza_telefono.h"
#include "platform/workbook.h"

namespace vt::platform {

Result<RestrictedNumbersFile> read_restricted_numbers(const std::string& path) {
  RestrictedNumbersFile file;
  std::optional<size_t> column;
  SheetCallbacks callbacks;
  callbacks.on_headings = [&](const std::vector<std::string>& headings) {
    column = columna_telefonos(headings);
    return column.has_value();  // without a phone column no row matters
  };
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    // column has a value here, as rows come only after the headings callback has accepted them.
    const std::string cleaned = limpiar_telefono(cells[*column]);
    if (!cleaned.empty()) file.numeros.insert(cleaned);
  };
  Status read = read_first_sheet(path, callbacks);
  if (!read.ok()) return read.error();
  file.has_phone_column = column.has_value();
  return file;
}

}  // namespace vt::platform
