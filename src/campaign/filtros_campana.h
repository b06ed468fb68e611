// The campaign's segment ticks and purchase ranges, as the live audience and
// the recipient selection read them.
#pragma once

#include <array>

#include "campaign/rangos_compras.h"

namespace vt {

struct FiltrosCampana {
  std::array<bool, 4> ticks{true, true, true, true};  // indexed by indice(Segmento)
  RangosCompras rangos = rangos_iniciales();
};

}  // namespace vt
