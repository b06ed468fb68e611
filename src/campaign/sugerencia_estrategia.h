// The strategy suggested after every analysis, from the segment shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/segment_counts.h"

namespace vt {

struct SugerenciaEstrategia {
  std::string_view estrategia;  // never Personalizado
  // Whether the segment weighting of `estrategia` follows; false when there
  // was nothing to go on (no counts, or a total of 0).
  bool aplicar_ponderacion = false;
  // What the suggestion prints on standard output, line breaks included;
  // empty when there was nothing to go on.
  std::string consola;
};

// Rules on the shares (count / total * 100, in double), first that holds:
// Premium + Recurrentes > 60 → Retención VIP; Inactivos > 50 → Conversión
// agresiva; Activos > 30 and Recurrentes > 20 and Inactivos < 40 → Crecimiento
// Balanceado; Inactivos > 30 and Activos + Recurrentes > 40 → Reactivación;
// otherwise Crecimiento Balanceado. No counts or a total of 0 give
// Crecimiento Balanceado with no output and no weighting.
SugerenciaEstrategia sugerir_estrategia(const std::optional<SegmentCounts>& counts);

}  // namespace vt
