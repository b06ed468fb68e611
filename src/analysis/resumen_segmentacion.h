// The console summary printed after each segmentation (`mostrar_resumen_segmentacion`).
#pragma once

#include <string>

#include "analysis/cliente.h"

namespace vt {

// The summary lines of a segmented table, each ending in "\n": a title block,
// one block per segment present (Premium, Recurrentes, Activos, Inactivos)
// with its means, minima and maxima, the overlap check with the segments by
// count, and the totals. "" for an empty or unsegmented table.
std::string texto_resumen_segmentacion(const CustomerTable& clientes);

}  // namespace vt
