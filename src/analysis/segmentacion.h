// Placing every customer in exactly one segment, and counting the segments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/cliente.h"
#include "analysis/segment_counts.h"

namespace vt {

struct ResultadoSegmentacion {
  CustomerTable clientes;  // same customers and order, `Segmento` and `ScoreRFM` set
  std::string consola;     // the lines to print, each ending in "\n"; "" for no customers
};

// Scores every customer (calcular_score_rfm), takes the Premium threshold
// (umbral_premium) and applies the rules in order, a customer keeping the
// first segment it gets: Premium, then Recurrentes, then Activos, then
// Inactivos for everyone left. `consola` holds the "Segmentos asignados: [...]"
// line and the distribution ("Distribución de segmentos:" and one
// "  {segmento}: {n} clientes ({p:.1f}%)" line per segment present).
//
// An empty table comes back unchanged (not segmented) with nothing to print:
// the caller then sets every count to 0 and skips its refreshes.
ResultadoSegmentacion segmentar_tabla_clientes(CustomerTable clientes);

// `segmentos_calculados` of a table: customers per segment and the total;
// all zeros for an empty or unsegmented table.
SegmentCounts calcular_estadisticas_segmentos(const CustomerTable& clientes);

// The segments present with their customer counts, most customers first;
// equal counts in the order in which the segments first occur in the table.
std::vector<std::pair<Segmento, int64_t>> segmentos_por_cantidad(const CustomerTable& clientes);
// The same with the customers per segment already counted (by indice(Segmento)).
std::vector<std::pair<Segmento, int64_t>> segmentos_por_cantidad(
    const CustomerTable& clientes, const std::array<int64_t, 4>& por_segmento);

// A count as a share of `total` with one decimal, "33.3".
std::string porcentaje_1f(int64_t cantidad, int64_t total);

}  // namespace vt
