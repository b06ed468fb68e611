// The strategy catalogue: names, descriptions, range presets and the segments
// each strategy ticks.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/cliente.h"
#include "campaign/rangos_compras.h"

namespace vt {

inline constexpr std::string_view kEstrategiaPorDefecto = "Crecimiento Balanceado";
inline constexpr std::string_view kEstrategiaPersonalizada = "Personalizado";

// The drop-down's entries, in order.
inline constexpr std::array<std::string_view, 5> kEstrategias = {
    "Crecimiento Balanceado", "Retención VIP", "Reactivación", "Conversión agresiva",
    "Personalizado"};

struct DescripcionEstrategia {
  std::string_view estrategia;
  std::string_view descripcion;
};

// `descripciones_estrategias`: four rows, none for Personalizado.
inline constexpr std::array<DescripcionEstrategia, 4> descripciones_estrategias = {{
    {"Crecimiento Balanceado",
     "Equilibra esfuerzos entre todos los segmentos para crecimiento sostenido"},
    {"Retención VIP", "Enfocado en mantener y fidelizar a los clientes más valiosos"},
    {"Reactivación", "Recupera clientes inactivos y fortalece a los activos"},
    {"Conversión agresiva", "Prioriza la recuperación de clientes perdidos con ofertas especiales"},
}};

// The strategy's description, or "Sin descripción disponible." for a name without one.
std::string_view descripcion_estrategia(std::string_view estrategia);

// The description label's text: "📋 {descripcion}".
std::string texto_descripcion_estrategia(std::string_view estrategia);

struct RangosEstrategia {
  std::string_view estrategia;
  RangosCompras rangos;
};

// `estrategias_rangos`, as written: some values lie outside the slider bounds
// and take effect clamped (rangos_preset).
inline constexpr std::array<RangosEstrategia, 5> estrategias_rangos = {{
    {"Crecimiento Balanceado", {{{0, 10}, {3, 15}, {0, 5}, {5, 20}}}},
    {"Retención VIP", {{{5, 15}, {10, 20}, {0, 3}, {15, 30}}}},
    {"Reactivación", {{{1, 10}, {2, 12}, {0, 8}, {3, 15}}}},
    {"Conversión agresiva", {{{0, 8}, {1, 10}, {0, 10}, {2, 12}}}},
    {"Personalizado", {{{0, 100}, {0, 100}, {0, 100}, {0, 100}}}},
}};

// The strategy's ranges as the table writes them; no value for an unknown name.
std::optional<RangosCompras> rangos_estrategia(std::string_view estrategia);

// The ranges a preset of the strategy leaves in the range values: the table's
// ranges held inside the slider bounds (Retención VIP: premium 15-20).
// No value for an unknown name. The selection handler never applies the
// Personalizado row; it is here only because the table holds it.
std::optional<RangosCompras> rangos_preset(std::string_view estrategia);

// The segments the weighting ticks for a strategy, in the order it ticks them,
// after clearing all four; none for Personalizado or any unknown text.
std::span<const Segmento> segmentos_ponderacion(std::string_view estrategia);

// The four ticks after the weighting, indexed by indice(Segmento).
std::array<bool, 4> ticks_ponderacion(std::string_view estrategia);

}  // namespace vt
