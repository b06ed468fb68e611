/*
 * Cleans phone text in one appending loop that both returning overloads end in, so text and cells
 * follow one rule.
 */
#include "intake/limpieza_telefono.h"

#include "base/cell.h"
#include "base/text.h"

namespace vt {

void limpiar_telefono_en(std::string_view telefono, std::string& out) {
  for (char c : trim(telefono)) {
    if ((c >= '0' && c <= '9') || c == '+') out.push_back(c);
  }
}

std::string limpiar_telefono(std::string_view telefono) {
  std::string out;
  limpiar_telefono_en(telefono, out);
  return out;
}

std::string limpiar_telefono(const CellRef& celda) {
  // Text cells are read in place; other kinds go through cell_text first.
  if (celda.type == CellType::kText) return limpiar_telefono(celda.text);
  return limpiar_telefono(cell_text(celda));
}

}  // namespace vt
