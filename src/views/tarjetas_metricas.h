// Texts of the four metric cards (count and share per segment) and of the
// total label under the customer table, from the latest segment counts.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "analysis/segment_counts.h"

namespace vt {

struct TextosMetricas {
  std::array<std::string, 4> cantidades;   // indexed by indice(Segmento): "1,234"
  std::array<std::string, 4> porcentajes;  // "33.3%"
  std::string total;                       // "Total: 1,234 clientes"

  friend bool operator==(const TextosMetricas&, const TextosMetricas&) = default;
};

// No counts (no segmentation yet): "0", "0%", "Total: 0 clientes".
// Counts whose total is 0 (a segmentation that found nobody) also give "0%"
// shares, so no card keeps a share of data that is gone.
TextosMetricas textos_metricas(const std::optional<SegmentCounts>& counts);

}  // namespace vt
