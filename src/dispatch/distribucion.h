// The distribution of a capped send: how the 100 places are shared among the
// ticked segments when more customers remain than one send may reach.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cliente.h"

namespace vt {

// Percentages by indice(Segmento); a segment without a row in the window holds 0.
using PorcentajesDistribucion = std::array<int, 4>;

// The even split over the ticked segments: 100 divided by their number,
// rounded down, each, and what is missing to 100 added to the first ticked
// segment (Activos, Recurrentes, Inactivos, Premium). Unticked segments get
// 0. No value when nothing is ticked.
std::optional<PorcentajesDistribucion> calcular_distribucion_automatica(
    const std::array<bool, 4>& ticks);

// One entry read as a whole number in decimal digits, with a sign and
// surrounding blanks allowed; an empty entry is 0. No value for any other
// text. Numbers beyond the range of int64_t saturate.
std::optional<int64_t> leer_porcentaje(std::string_view texto);

// The outcome of accepting the window: the percentages, or the text of the
// error box to show (the window then stays open).
struct LecturaDistribucion {
  PorcentajesDistribucion porcentajes{};
  std::optional<std::string> error;
};

// Reads the entries of the shown rows (no value: the segment has no row).
// In order of the checks: an entry that is no whole number, an entry outside
// 0..100, a total other than 100.
LecturaDistribucion leer_distribucion(const std::array<std::optional<std::string>, 4>& entradas);

// The rows a capped send goes to. Each segment gets its percentage of
// `limite` places, filled with its first rows of `filas` (the selection, in
// selection order); places a segment cannot fill go to the remaining rows of
// the segments whose percentage is above 0, taken in selection order. A
// segment at 0% gets nobody. The result keeps selection order and holds at
// most min(limite, filas.size()) rows: fewer when the segments above 0% run
// out of customers.
std::vector<uint32_t> aplicar_distribucion(const CustomerTable& tabla,
                                           std::span<const uint32_t> filas,
                                           const PorcentajesDistribucion& porcentajes,
                                           int64_t limite);

}  // namespace vt
