/*
 * Builds the closing summary in one string: the two totals first, then one share line for each
 * segment that has customers.
 */
#include "views/resumen_analisis.h"

#include "base/text.h"

namespace vt {

std::string resumen_analisis(int64_t clientes, int64_t compras,
                             const std::optional<SegmentCounts>& counts) {
  std::string text = "Segmentación RFM completada exitosamente\n\nClientes procesados: " +
                     std::to_string(clientes) + "\nCompras analizadas: " + std::to_string(compras) +
                     "\n\nDistribución por segmentos:";
  // The heading stays even when there is nothing to list, and no share is divided by zero
  // customers.
  if (!counts || clientes <= 0) return text;
  for (Segmento s : kSegmentos) {
    const int64_t n = (*counts)[s];
    if (n <= 0) continue;
    const double share = static_cast<double>(n) / static_cast<double>(clientes) * 100;
    text += "\n• ";
    text.append(segmento_nombre(s));
    text += ": " + std::to_string(n) + " (" + format_fixed(share, 1) + "%)";
  }
  return text;
}

}  // namespace vt
