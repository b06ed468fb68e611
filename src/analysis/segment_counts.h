// Customers per segment after a segmentation (`segmentos_calculados`).
#pragma once

#include <array>
#include <cstdint>

#include "analysis/cliente.h"

namespace vt {

// The five counts `Activos`, `Recurrentes`, `Inactivos`, `Premium`, `Total`.
// The application keeps them as std::optional<SegmentCounts>: no value until
// the first segmentation (the empty map), then always all five.
struct SegmentCounts {
  std::array<int64_t, 4> por_segmento{};  // indexed by indice(Segmento)
  int64_t total = 0;

  int64_t operator[](Segmento s) const { return por_segmento[indice(s)]; }
  friend bool operator==(const SegmentCounts&, const SegmentCounts&) = default;
};

}  // namespace vt
