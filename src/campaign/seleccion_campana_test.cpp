#include "campaign/seleccion_campana.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using enum Segmento;
using Rows = std::vector<uint32_t>;

CustomerTable tabla() {
  CustomerTable t;
  t.segmentado = true;
  const std::pair<Segmento, int64_t> rows[] = {
      {kPremium, 8},      // 0
      {kActivos, 2},      // 1
      {kInactivos, 1},    // 2
      {kActivos, 3},      // 3
      {kRecurrentes, 4},  // 4
      {kActivos, 101},    // 5
      {kActivos, 5},      // 6
      {kActivos, 6},      // 7
      {kRecurrentes, 9},  // 8
  };
  for (auto [s, n] : rows) {
    Cliente c;
    c.Segmento_ = s;
    c.NumCompras = n;
    t.rows.push_back(c);
  }
  return t;
}

FiltrosCampana amplios() {
  FiltrosCampana f;
  for (RangoCompras& r : f.rangos) r = {0, 200};
  return f;
}

TEST(SeleccionCampana, SegmentOrderThenTableOrder) {
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(tabla(), amplios()),
            (Rows{1, 3, 5, 6, 7, 4, 8, 2, 0}));
}

TEST(SeleccionCampana, RangesTicksAndMaximumZero) {
  const CustomerTable t = tabla();
  FiltrosCampana f = amplios();
  f.rangos[indice(kActivos)] = {3, 5};
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(t, f), (Rows{3, 6, 4, 8, 2, 0}));
  f.rangos[indice(kActivos)] = {0, 0};  // read as 1..100: 101 purchases stay out
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(t, f), (Rows{1, 3, 6, 7, 4, 8, 2, 0}));
  f.rangos[indice(kActivos)] = {7, 5};  // minimum above maximum: nobody from Activos
  f.ticks[indice(kPremium)] = false;
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(t, f), (Rows{4, 8, 2}));
  f.ticks = {false, false, false, false};
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(t, f), Rows{});
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(CustomerTable{}, amplios()), Rows{});
}

TEST(SeleccionCampana, PrefilterThenRangeFilterEqualsFullSelection) {
  const CustomerTable t = tabla();
  FiltrosCampana f = amplios();
  f.ticks[indice(kActivos)] = false;
  f.rangos[indice(kRecurrentes)] = {5, 20};
  const Rows ticked{0, 2, 4, 8};  // rows of the ticked segments, in table order
  EXPECT_EQ(aplicar_filtros_compras(t, ticked, f), obtener_datos_filtrados_para_descarga(t, f));
  EXPECT_EQ(aplicar_filtros_compras(t, Rows{8, 8, 2}, f), (Rows{8, 2}));  // a row once
}

TEST(SeleccionCampana, UnsegmentedTableSelectsNobody) {
  CustomerTable t = tabla();
  t.segmentado = false;
  EXPECT_EQ(obtener_datos_filtrados_para_descarga(t, amplios()), Rows{});
}

}  // namespace
}  // namespace vt
