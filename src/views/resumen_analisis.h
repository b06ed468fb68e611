// Text of the information box that closes an analysis run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/segment_counts.h"

namespace vt {

// "Segmentación RFM completada exitosamente\n\nClientes procesados: ..." with one
// "\n• {segmento}: {cantidad} ({porcentaje}%)" line per segment holding customers,
// in the order Activos, Recurrentes, Inactivos, Premium. `clientes` is the number
// of customer records (0 without a customer table), `compras` the number of
// purchase rows, including those the analysis left out; shares are of `clientes`.
std::string resumen_analisis(int64_t clientes, int64_t compras,
                             const std::optional<SegmentCounts>& counts);

}  // namespace vt
