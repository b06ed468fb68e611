// Test support: the 16 purchase rows of the shared fixture workbooks, as the
// workbook reader delivers them (one CellRef per heading), built by hand.
#pragma once

#include <string_view>
#include <vector>

#include "base/cell.h"
#include "base/datetime.h"
#include "intake/purchase_table.h"

namespace vt::testing {

// The fixture rows pass string literals, which last for the whole program, so a cell that keeps
// only the view stays valid.
inline CellRef texto(std::string_view t) {
  return CellRef{CellType::kText, t, 0, {}};
}
inline CellRef numero(double n) {
  return CellRef{CellType::kNumber, {}, n, {}};
}
inline CellRef fecha(int y, int m, int d, int h = 0, int mi = 0) {
  // The result of from_civil is dereferenced unchecked, so the date must exist. A day such as
  // 31/02/2024 can only enter the fixture through texto.
  return CellRef{CellType::kDateTime, {}, 0, *DateTime::from_civil(y, m, d, h, mi)};
}
inline CellRef vacia() {
  return CellRef{};
}

// The order matters: each row of filas_fixture gives its six cells in this same order.
inline std::vector<std::string> encabezados_fixture() {
  return {"Ciudad", "Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"};
}

// Rows 1 to 16 of the fixture table, in order.
inline std::vector<std::vector<CellRef>> filas_fixture() {
  // The rows mix the forms a column can take. Phones come as text, as numbers, empty or without
  // digits, and "3001234567", "300 123 4567" and "300.123.4567" share the same digits. Purchase
  // dates come as date cells, as text in two layouts, as text that is no valid date, and as a bare
  // number. Rows 13 and 14 are identical on purpose of the data, so adding, removing or reordering
  // rows shifts the positions and counts that tests may rely on.
  return {
      {texto("Bogotá"), texto("Ana"), texto("Gómez"), texto("3001234567"), texto("ana@ejemplo.co"),
       fecha(2024, 3, 5)},
      {texto("Bogotá"), texto("Ana"), texto("Gómez"), texto("300 123 4567"),
       texto("ana@ejemplo.co"), fecha(2024, 4, 5, 14, 30)},
      {texto("Cali"), texto("  Luis "), texto("Pérez"), numero(3109876543),
       texto("luis@ejemplo.co"), fecha(2024, 1, 15)},
      {texto("Cali"), texto("Luis"), texto("Pérez"), numero(3109876543), vacia(),
       texto("05/03/2024")},
      {texto("Cali"), texto("Luis"), texto("Pérez"), numero(3109876543), texto("luis@ejemplo.co"),
       texto("2024-02-20")},
      {texto("Medellín"), vacia(), texto("Ruiz"), texto("+57 320 555 0101"), texto("x@ejemplo.co"),
       fecha(2023, 12, 24)},
      {texto("Medellín"), texto("María José"), vacia(), texto("573205550101"),
       texto("mj@ejemplo.co"), fecha(2024, 5, 1)},
      {texto("Pasto"), texto("Óscar"), texto("Muñoz"), texto("300.123.4567"),
       texto("oscar@ejemplo.co"), fecha(2024, 2, 29)},
      {texto("Cusco"), texto("Ñusta"), texto("Díaz"), texto("3157778899"),
       texto("nusta@ejemplo.co"), texto("31/02/2024")},
      {texto("Cusco"), texto("Ñusta"), texto("Díaz"), texto("3157778899"),
       texto("nusta@ejemplo.co"), texto("ayer")},
      {texto("Tunja"), texto("Sin"), texto("Teléfono"), vacia(), texto("s@ejemplo.co"),
       fecha(2024, 3, 1)},
      {texto("Tunja"), texto("Letras"), texto("Solo"), texto("no tiene"), texto("l@ejemplo.co"),
       fecha(2024, 3, 1)},
      {texto("Quito"), texto("Carla"), texto("Vélez"), texto("+1 (555) 123-4567"),
       texto("carla@ejemplo.co"), fecha(2024, 6, 30, 23, 59)},
      {texto("Quito"), texto("Carla"), texto("Vélez"), texto("+1 (555) 123-4567"),
       texto("carla@ejemplo.co"), fecha(2024, 6, 30, 23, 59)},
      {texto("Lima"), texto("Pedro"), vacia(), texto("57+300"), texto("p@ejemplo.co"),
       fecha(2024, 7, 7)},
      {texto("Lima"), texto("Rosa"), texto("León"), numero(3004445566), texto("rosa@ejemplo.co"),
       numero(45292)},
  };
}

// The rows as read, uncleaned.
inline PurchaseTable tabla_fixture() {
  // Built anew on each call, so a test that changes its table leaves the others' data alone.
  PurchaseTable t(encabezados_fixture());
  for (const auto& row : filas_fixture()) t.append_row(row);
  return t;
}

}  // namespace vt::testing
