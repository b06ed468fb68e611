// The phone cleaning rule: the text that identifies a customer.
#pragma once

#include <string>
#include <string_view>

namespace vt {

struct CellRef;

// The phone text trimmed of white space at both ends, keeping, in their
// order, only its ASCII digits and "+" signs (a "+" stays wherever it stood).
// "+57 (300) 123-45-67" gives "+573001234567"; "57+300" stays; a text without
// digits gives "".
std::string limpiar_telefono(std::string_view telefono);

// The same rule applied to the text form of a cell (cell_text): a whole
// number gives its digits, an empty cell gives "".
std::string limpiar_telefono(const CellRef& celda);

// Appends the cleaned form of `telefono` to `out`, for callers that reuse a
// buffer over many rows.
void limpiar_telefono_en(std::string_view telefono, std::string& out);

}  // namespace vt
