// The campaign message as the saved files and the send take it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vt {

inline constexpr std::string_view kSinMensaje = "Sin mensaje especificado";

// The message box's whole text without white space and line breaks at its
// ends, every line break made a line feed (text pasted from Windows programs
// brings CR LF, old Mac texts a lone CR) and null characters left out (no
// one types them, and no file of ours could hold them: a spreadsheet's XML
// forbids them, a C string ends at them). Placeholders stay as typed. May be
// empty.
std::string mensaje_recortado(std::string_view texto_caja);

// The same, or "Sin mensaje especificado" when nothing is left: what the text
// report and the numbers workbook write.
std::string mensaje_o_sustituto(std::string_view texto_caja);

// Why `mensaje` cannot be saved ("El mensaje tiene 12.345 caracteres y el
// máximo es 10.000."), when it is over the program's one limit
// (limite_mensaje.h); nothing when every file can hold it.
std::optional<std::string> mensaje_demasiado_largo(std::string_view mensaje);

}  // namespace vt
