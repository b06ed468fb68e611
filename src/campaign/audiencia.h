// The live audience: how many customers the current ticks and ranges reach,
// per segment, counted in constant time on every tick write and slider move.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/cliente.h"
#include "campaign/filtros_campana.h"

namespace vt {

// Per segment, how many customers have each number of purchases, as
// cumulative counts. Built once per segmentation; holds no reference to the
// table. A table that is not segmented counts nobody in any segment.
class AudienceIndex {
 public:
  AudienceIndex() = default;
  explicit AudienceIndex(const CustomerTable& tabla);

  // Customers of `s` with lo <= NumCompras <= hi (none when lo > hi): two
  // array reads for bounds up to a few thousand purchases, a binary search
  // over the rare customers beyond.
  int64_t contar(Segmento s, int64_t lo, int64_t hi) const;

  // Number of customer rows of the table (segmented or not).
  int64_t clientes() const { return clientes_; }

 private:
  struct PorSegmento {
    std::vector<int64_t> hasta;  // hasta[k]: customers with 0 <= NumCompras <= k
    std::vector<int64_t> fuera;  // NumCompras beyond hasta's reach, ascending
  };
  static int64_t hasta(const PorSegmento& p, int64_t x);  // customers with NumCompras <= x

  std::array<PorSegmento, 4> segmentos_;
  int64_t clientes_ = 0;
};

struct AudienciaEnVivo {
  std::array<int64_t, 4> distribucion{};  // `distribucion_actual`, indexed by indice(Segmento)
  int64_t total = 0;
  friend bool operator==(const AudienciaEnVivo&, const AudienciaEnVivo&) = default;
};

// Customers of the ticked segments whose NumCompras lies within their
// segment's range, bounds inclusive and read as the recipient selection
// reads them (a maximum of 0 stands for 100), so that the count agrees with
// the customers a send selects. No customers: all zeros.
AudienciaEnVivo calcular_audiencia_en_tiempo_real(const AudienceIndex& indice,
                                                  const FiltrosCampana& filtros);

}  // namespace vt
