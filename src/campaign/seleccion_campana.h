// The campaign's recipients: which customer rows a send, the text report and
// the numbers workbook address under the current ticks and ranges.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/cliente.h"
#include "campaign/filtros_campana.h"

namespace vt {

// The range of a ticked segment as the selection reads it: the minimum as it
// is, a maximum of 0 read as 100.
RangoCompras rango_seleccion(const RangoCompras& rango);

// The rows of `filas` (rows of `tabla`, in table order) that pass the
// per-segment range filter: for Activos, Recurrentes, Inactivos, Premium in
// turn, if ticked, its rows with minimum <= NumCompras <= maximum, each group
// in the given order. A row given twice appears once, at its first place.
// An unsegmented table selects nobody.
std::vector<uint32_t> aplicar_filtros_compras(const CustomerTable& tabla,
                                              std::span<const uint32_t> filas,
                                              const FiltrosCampana& filtros);

// The full selection over the whole table; empty without customers or ticks.
std::vector<uint32_t> obtener_datos_filtrados_para_descarga(const CustomerTable& tabla,
                                                            const FiltrosCampana& filtros);

}  // namespace vt
