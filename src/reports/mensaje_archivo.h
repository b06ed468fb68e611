// The campaign message as the saved files carry it.
#pragma once

#include <string>
#include <string_view>

namespace vt {

inline constexpr std::string_view kSinMensaje = "Sin mensaje especificado";

// The message box's whole text without white space and line breaks at its
// ends; placeholders stay as typed. May be empty.
std::string mensaje_recortado(std::string_view texto_caja);

// The same, or "Sin mensaje especificado" when nothing is left: what the text
// report and the numbers workbook write.
std::string mensaje_o_sustituto(std::string_view texto_caja);

}  // namespace vt
