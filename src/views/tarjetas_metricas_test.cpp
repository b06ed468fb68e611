/*
 * Pins down the exact strings of the metric cards and the closing summary with hand-made counts,
 * so a change in rounding, digit grouping, order or line breaks fails a comparison.
 */
#include "views/tarjetas_metricas.h"

#include <gtest/gtest.h>

#include "views/resumen_analisis.h"

namespace vt {
namespace {

// The total is summed from the four parts, so it cannot disagree with them.
SegmentCounts counts(int64_t a, int64_t r, int64_t i, int64_t p) {
  return SegmentCounts{{a, r, i, p}, a + r + i + p};
}

TEST(TextosMetricas, NoCountsAndZeroCounts) {
  TextosMetricas expected{{"0", "0", "0", "0"}, {"0%", "0%", "0%", "0%"}, "Total: 0 clientes"};
  EXPECT_EQ(textos_metricas(std::nullopt), expected);
  EXPECT_EQ(textos_metricas(counts(0, 0, 0, 0)), expected);
}

TEST(TextosMetricas, GroupedCountsAndOneDecimalShares) {
  // Thirds round down to 33.3, so these cards add up to 99.9%; nothing spreads the remainder.
  EXPECT_EQ(textos_metricas(counts(1, 1, 1, 0)),
            (TextosMetricas{
                {"1", "1", "1", "0"}, {"33.3%", "33.3%", "33.3%", "0.0%"}, "Total: 3 clientes"}));
  EXPECT_EQ(
      textos_metricas(counts(0, 0, 1234, 0)),
      (TextosMetricas{
          {"0", "0", "1,234", "0"}, {"0.0%", "0.0%", "100.0%", "0.0%"}, "Total: 1,234 clientes"}));
  EXPECT_EQ(textos_metricas(counts(2, 1, 0, 0)).porcentajes[0], "66.7%");
  EXPECT_EQ(textos_metricas(counts(1234567, 0, 0, 0)).total, "Total: 1,234,567 clientes");
}

TEST(ResumenAnalisis, ListsOnlySegmentsWithCustomersInFixedOrder) {
  // The 6 customers equal 1 + 0 + 2 + 3, and the empty second segment gets no line.
  EXPECT_EQ(resumen_analisis(6, 15, counts(1, 0, 2, 3)),
            "Segmentación RFM completada exitosamente\n\nClientes procesados: 6\n"
            "Compras analizadas: 15\n\nDistribución por segmentos:\n"
            "• Activos: 1 (16.7%)\n• Inactivos: 2 (33.3%)\n• Premium: 3 (50.0%)");
}

TEST(ResumenAnalisis, NoUsableCustomersEndsAfterTheHeading) {
  const std::string expected =
      "Segmentación RFM completada exitosamente\n\nClientes procesados: 0\n"
      "Compras analizadas: 4\n\nDistribución por segmentos:";
  // Zero counts and missing counts must read alike.
  EXPECT_EQ(resumen_analisis(0, 4, counts(0, 0, 0, 0)), expected);
  EXPECT_EQ(resumen_analisis(0, 4, std::nullopt), expected);
}

}  // namespace
}  // namespace vt
