#include "intake/limpieza_compras.h"

#include <utility>

#include "base/text.h"
#include "intake/fecha_dia_primero.h"
#include "intake/limpieza_telefono.h"

namespace vt {
namespace {

CellRef text_cell(std::string_view text) {
  CellRef c;
  c.type = CellType::kText;
  c.text = text;
  return c;
}

// An empty cell, or a text cell without a single character (a workbook may
// store either for a blank cell).
bool is_empty(const CellRef& cell) {
  return cell.type == CellType::kEmpty || (cell.type == CellType::kText && cell.text.empty());
}

}  // namespace

std::optional<std::string_view> columna_requerida_faltante(std::span<const std::string> headings) {
  for (std::string_view required : kColumnasRequeridas) {
    bool found = false;
    for (const std::string& h : headings) found = found || h == required;
    if (!found) return required;
  }
  return std::nullopt;
}

Status verificar_columnas_requeridas(std::span<const std::string> headings) {
  if (auto missing = columna_requerida_faltante(headings)) {
    return make_error("Falta la columna requerida: " + std::string(*missing));
  }
  return Ok{};
}

// ---- LimpiadorFilaCompra ----------------------------------------------------

LimpiadorFilaCompra::LimpiadorFilaCompra(std::span<const std::string> headings) {
  auto find = [&](std::string_view name) -> std::optional<size_t> {
    for (size_t i = 0; i < headings.size(); ++i) {
      if (headings[i] == name) return i;
    }
    return std::nullopt;
  };
  nombre_ = find("Nombre");
  apellido_ = find("Apellido");
  telefono_ = find("Telefono");
  correo_ = find("Correo");
  fecha_ = find("UltimaCompra");
}

CellRef LimpiadorFilaCompra::texto_limpio(const CellRef& cell, std::string_view si_vacia,
                                          std::string& buffer) {
  if (is_empty(cell)) return text_cell(si_vacia);
  if (cell.type == CellType::kText) return text_cell(trim(cell.text));
  buffer = cell_text(cell);
  return text_cell(trim(buffer));
}

bool LimpiadorFilaCompra::limpiar(std::span<const CellRef> cells, std::vector<CellRef>& out) {
  out.assign(cells.begin(), cells.end());
  // Dates are read one cell at a time and an unreadable one just becomes
  // empty, so reading the column never fails as a whole and no stricter
  // whole-column format ever has to take over.
  if (fecha_ && *fecha_ < out.size()) {
    std::optional<DateTime> date = leer_fecha_celda(out[*fecha_]);
    out[*fecha_] = CellRef{};
    if (date) {
      out[*fecha_].type = CellType::kDateTime;
      out[*fecha_].date_time = *date;
    }
  }
  if (nombre_ && *nombre_ < out.size()) {
    out[*nombre_] = texto_limpio(out[*nombre_], kNombreNoEspecificado, nombre_buf_);
  }
  if (apellido_ && *apellido_ < out.size()) {
    out[*apellido_] = texto_limpio(out[*apellido_], "", apellido_buf_);
  }
  if (correo_ && *correo_ < out.size()) {
    out[*correo_] = texto_limpio(out[*correo_], kCorreoNoEspecificado, correo_buf_);
  }
  if (telefono_ && *telefono_ < out.size()) {
    telefono_buf_.clear();
    const CellRef& phone = out[*telefono_];
    if (phone.type == CellType::kText) {
      limpiar_telefono_en(phone.text, telefono_buf_);
    } else if (phone.type != CellType::kEmpty) {
      limpiar_telefono_en(cell_text(phone), telefono_buf_);
    }
    if (telefono_buf_.empty()) return false;
    out[*telefono_] = text_cell(telefono_buf_);
  }
  return true;
}

// ---- Whole table and streaming ----------------------------------------------

PurchaseTable corregir_errores_datos(const PurchaseTable& compras) {
  PurchaseTable cleaned(compras.headings());
  LimpiadorFilaCompra limpiador(compras.headings());
  std::vector<CellRef> row(compras.column_count());
  std::vector<CellRef> out;
  for (size_t r = 0; r < compras.row_count(); ++r) {
    for (size_t c = 0; c < row.size(); ++c) row[c] = compras.cell(r, c);
    if (limpiador.limpiar(row, out)) cleaned.append_row(out);
  }
  return cleaned;
}

PurchaseTableBuilder::PurchaseTableBuilder(std::vector<std::string> headings)
    : table_(std::move(headings)), limpiador_(table_.headings()) {}

Result<PurchaseTableBuilder> PurchaseTableBuilder::start(std::vector<std::string> headings) {
  Status check = verificar_columnas_requeridas(headings);
  if (!check) return check.error();
  return PurchaseTableBuilder(std::move(headings));
}

void PurchaseTableBuilder::add_row(std::span<const CellRef> cells) {
  if (limpiador_.limpiar(cells, scratch_)) table_.append_row(scratch_);
}

}  // namespace vt
