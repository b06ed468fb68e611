#include "dispatch/numeros_restringidos.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Telefonos = std::vector<std::string>;

TEST(NumerosRestringidos, FilterKeepsOrderAndTextsAndCountsTheDropped) {
  const NumerosRestringidos lista{"3001234567", "+573109876543"};
  const Telefonos telefonos{"+573001234567", " 300-123-4567 ",   "3109876543",
                            "3001234567",    "+57 310 987 6543", "57+300"};
  const auto [kept, dropped] = filtrar_numeros_restringidos(telefonos, lista);
  // Exact on the cleaned text: no country code is added or removed.
  EXPECT_EQ(kept, (Telefonos{"+573001234567", "3109876543", "57+300"}));
  EXPECT_EQ(dropped, 3);

  const auto [all, none] = filtrar_numeros_restringidos(telefonos, NumerosRestringidos{});
  EXPECT_EQ(all, telefonos);
  EXPECT_EQ(none, 0);
}

TEST(NumerosRestringidos, RowFilterMatchesTheTextFilter) {
  CustomerTable tabla;
  for (const char* t : {"+573001234567", "3001234567", "3109876543", "3205550101"}) {
    Cliente c;
    c.Telefono = t;
    tabla.rows.push_back(c);
  }
  const NumerosRestringidos lista{"3001234567", "3205550101", "999"};
  const std::vector<uint32_t> filas{3, 0, 1, 2};
  const FiltradoRestringidos f = filtrar_filas_restringidas(tabla, filas, lista);
  EXPECT_EQ(f.filas, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(f.excluidos, 2);
  const FiltradoRestringidos sin_lista = filtrar_filas_restringidas(tabla, filas, {});
  EXPECT_EQ(sin_lista.filas, filas);
  EXPECT_EQ(sin_lista.excluidos, 0);
}

TEST(NumerosRestringidos, PhoneColumnByHeadingInSearchOrder) {
  struct Case {
    std::vector<std::string> headings;
    std::optional<size_t> column;
  } cases[] = {
      {{"Nombre", "telefono", "Telefono"}, 2},  // "Telefono" before "telefono"
      {{"telefono", "teléfono"}, 1},
      {{"Telefono", "Teléfono"}, 1},
      {{"Nombre", "telefono"}, 1},
      {{"TELEFONO", "Phone"}, std::nullopt},                    // no other case or language
      {{"Telefono ", " Telefono", "Teléfonos"}, std::nullopt},  // exact text only
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(columna_telefonos(c.headings), c.column) << ::testing::PrintToString(c.headings);
  }
}

}  // namespace
}  // namespace vt
