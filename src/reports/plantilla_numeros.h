// The numbers workbook: its offer title, suggested file name and headings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/datetime.h"

namespace vt {

// The first sheet's columns, in order.
inline constexpr std::array<std::string_view, 10> kColumnasNumeros = {
    "Numero",   "Telefono",   "Nombre",       "Apellido",     "NombreCompleto",
    "Segmento", "NumCompras", "UltimaCompra", "RecenciaDias", "ScoreRFM"};

inline constexpr std::string_view kHojaMensaje = "Mensaje";

// The short title a file name carries: the first line of `mensaje` that holds
// "DESCUENTO" in any mix of capitals (and is not blank) or holds "%", trimmed
// and cut to 30 characters; then without < > : " / \ | ? * and trimmed again.
// "oferta" when no line qualifies or nothing is left.
std::string titulo_oferta(std::string_view mensaje);

// "{YYYYmmdd_HHMM}_{titulo}.xlsx".
std::string nombre_sugerido_numeros(DateTime ahora, std::string_view titulo);

}  // namespace vt
