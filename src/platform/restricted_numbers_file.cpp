#include "platform/restricted_numbers_file.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/huge_pages.h"
#include "base/parallel.h"
#include "base/text.h"
#include "intake/limpieza_telefono.h"
#include "platform/registro_envios.h"
#include "platform/workbook.h"

namespace vt::platform {
namespace {

// An entry shown to the user is cut to this many bytes (at a character).
constexpr size_t kLargoEntradaMostrada = 60;

std::string entrada_mostrada(const CellRef& cell) {
  std::string text = cell_text(cell);
  if (text.size() <= kLargoEntradaMostrada) return text;
  size_t end = kLargoEntradaMostrada;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// The phones of one sheet of a send record, by its "Telefono" column.
SheetCallbacks phones_of_record_sheet(NumerosRestringidos& numeros) {
  auto column = std::make_shared<std::optional<size_t>>();
  SheetCallbacks callbacks;
  callbacks.on_headings = [column](const std::vector<std::string>& headings) {
    auto it = std::find(headings.begin(), headings.end(), "Telefono");
    if (it != headings.end()) *column = static_cast<size_t>(it - headings.begin());
    return column->has_value();
  };
  callbacks.on_row = [column, &numeros](std::span<const CellRef> cells) {
    numeros.insert(limpiar_telefono(cells[**column]));
  };
  return callbacks;
}

// Reads `path` as a send record when it is one: true when its sheet
// "Enviados" has a "Telefono" column. A workbook the named read cannot
// take (the old .xls form) is no record.
bool read_as_send_record(const std::string& path, RestrictedNumbersFile& file) {
  NumerosRestringidos numeros;
  std::vector<NamedSheet> sheets;
  sheets.push_back({std::string(kHojaEnviados), phones_of_record_sheet(numeros)});
  sheets.push_back({std::string(kHojaInciertos), phones_of_record_sheet(numeros)});
  bool enviados_has_phones = false;
  sheets[0].callbacks.on_headings = [inner = sheets[0].callbacks.on_headings,
                                     &enviados_has_phones](const std::vector<std::string>& h) {
    enviados_has_phones = inner(h);
    return enviados_has_phones;
  };
  if (!read_named_sheets(path, sheets, /*mend_damaged_cells=*/true).ok() || !sheets[0].found ||
      !enviados_has_phones) {
    return false;
  }
  file.has_phone_column = true;
  file.is_send_record = true;
  file.numeros = std::move(numeros);
  return true;
}

}  // namespace

Result<RestrictedNumbersFile> read_restricted_numbers(const std::string& path) {
  RestrictedNumbersFile file;
  if (read_as_send_record(path, file)) return file;
  std::optional<size_t> column;
  size_t row = 1;  // the headings' row
  SheetCallbacks callbacks;
  callbacks.on_headings = [&](const std::vector<std::string>& headings) {
    column = columna_telefonos(headings);
    return column.has_value();  // without a phone column no row matters
  };
  // The cleaned phones are kept packed as they come and join the list all
  // at once, which keeps a list of a million numbers as quick per number as
  // a short one, in a fraction of the memory of their texts.
  PackedPhoneList phones;
  // Room for every row the sheet says it has (no more than its size can
  // hold): no regrowing, no copies. Fresh memory costs more to fill the
  // first time than the numbers do (on some machines, many times more):
  // another thread faults it in, from the far end, while the rows come.
  PooledThread faulting;
  callbacks.on_size_hint = [&](uint64_t rows) {
    phones.reserve(static_cast<size_t>(rows));
    const std::span<const uint64_t> room = phones.unused_room();
    if (room.size_bytes() >= kHugeArrayBytes) {
      faulting = PooledThread([room] {
        constexpr size_t kStep = kHugePageBytes / sizeof(uint64_t);
        for (size_t end = room.size(); end > 0; end -= std::min(end, kStep)) {
          const size_t begin = end - std::min(end, kStep);
          prefault_pages(const_cast<uint64_t*>(room.data() + begin),
                         (end - begin) * sizeof(uint64_t));
        }
      });
    }
  };
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    ++row;
    const CellRef& cell = cells[*column];
    if (!agregar_telefono_inequivoco(cell, phones) &&
        (!limpiar_telefono(cell).empty() ||
         (cell.type == CellType::kText && !trim(cell.text).empty()))) {
      file.no_entendidos.push_back("fila " + std::to_string(row) + ": " + entrada_mostrada(cell));
    }
  };
  Status read = read_first_sheet(path, callbacks);
  if (faulting.joinable()) faulting.join();
  if (!read.ok()) return read.error();
  file.numeros.insert_all(std::move(phones));
  file.has_phone_column = column.has_value();
  return file;
}

}  // namespace vt::platform
