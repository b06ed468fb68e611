#include "campaign/estrategias.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using enum Segmento;

TEST(Estrategias, Descriptions) {
  EXPECT_EQ(descripcion_estrategia("Retención VIP"),
            "Enfocado en mantener y fidelizar a los clientes más valiosos");
  EXPECT_EQ(texto_descripcion_estrategia("Crecimiento Balanceado"),
            "📋 Equilibra esfuerzos entre todos los segmentos para crecimiento sostenido");
  EXPECT_EQ(texto_descripcion_estrategia("Personalizado"), "📋 Sin descripción disponible.");
  EXPECT_EQ(descripcion_estrategia("retención vip"), "Sin descripción disponible.");
}

TEST(Estrategias, TableRangesAndEffectivePresets) {
  // As written, then as a preset leaves them (slider bounds applied).
  const struct {
    std::string_view estrategia;
    RangosCompras tabla, efectivos;
  } cases[] = {
      {"Crecimiento Balanceado",
       {{{0, 10}, {3, 15}, {0, 5}, {5, 20}}},
       {{{0, 10}, {3, 15}, {0, 5}, {5, 20}}}},
      {"Retención VIP",
       {{{5, 15}, {10, 20}, {0, 3}, {15, 30}}},
       {{{5, 15}, {10, 20}, {0, 3}, {15, 20}}}},
      {"Reactivación",
       {{{1, 10}, {2, 12}, {0, 8}, {3, 15}}},
       {{{1, 10}, {3, 12}, {0, 8}, {5, 15}}}},
      {"Conversión agresiva",
       {{{0, 8}, {1, 10}, {0, 10}, {2, 12}}},
       {{{0, 8}, {3, 10}, {0, 10}, {5, 12}}}},
      {"Personalizado",
       {{{0, 100}, {0, 100}, {0, 100}, {0, 100}}},
       {{{0, 20}, {3, 20}, {0, 20}, {5, 20}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rangos_estrategia(c.estrategia), c.tabla) << c.estrategia;
    EXPECT_EQ(rangos_preset(c.estrategia), c.efectivos) << c.estrategia;
  }
  EXPECT_FALSE(rangos_estrategia("Otra"));
  EXPECT_FALSE(rangos_preset(""));
  EXPECT_EQ(rangos_estrategia(kEstrategiaPorDefecto), rangos_iniciales());
}

TEST(Estrategias, Weighting) {
  using Ticks = std::array<bool, 4>;  // activos, recurrentes, inactivos, premium
  const struct {
    std::string_view estrategia;
    std::vector<Segmento> orden;
    Ticks ticks;
  } cases[] = {
      {"Retención VIP", {kPremium, kRecurrentes}, {false, true, false, true}},
      {"Reactivación", {kInactivos, kActivos, kRecurrentes}, {true, true, true, false}},
      {"Conversión agresiva", {kInactivos, kActivos}, {true, false, true, false}},
      {"Crecimiento Balanceado",
       {kActivos, kRecurrentes, kInactivos, kPremium},
       {true, true, true, true}},
      {"Personalizado", {}, {false, false, false, false}},
      {"cualquier otra", {}, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    std::span<const Segmento> got = segmentos_ponderacion(c.estrategia);
    EXPECT_EQ(std::vector<Segmento>(got.begin(), got.end()), c.orden) << c.estrategia;
    EXPECT_EQ(ticks_ponderacion(c.estrategia), c.ticks) << c.estrategia;
  }
}

}  // namespace
}  // namespace vt
