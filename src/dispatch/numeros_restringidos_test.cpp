#include "dispatch/numeros_restringidos.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Telefonos = std::vector<std::string>;

TEST(NumerosRestringidos, FilterKeepsOrderAndTextsAndCountsTheDropped) {
  const NumerosRestringidos lista{"3001234567", "+573109876543"};
  const Telefonos telefonos{"+573001234567", " 300-123-4567 ", "3109876543",   "3205550101",
                            "3001234567",    "+57 310 987 6543", "57+300"};
  const auto [kept, dropped] = filtrar_numeros_restringidos(telefonos, lista);
  EXPECT_EQ(kept, (Telefonos{"3205550101", "57+300"}));
  EXPECT_EQ(dropped, 5);

  const auto [all, none] = filtrar_numeros_restringidos(telefonos, NumerosRestringidos{});
  EXPECT_EQ(all, telefonos);
  EXPECT_EQ(none, 0);
}

// Every spelling of a chat is restricted by an entry written any other way;
// phones without a usable number match only their own text.
TEST(NumerosRestringidos, AnEntryRestrictsItsChatHoweverThePhoneIsWritten) {
  struct Case {
    const char* entrada;
    std::vector<const char*> restringidos, libres;
  } cases[] = {
      {"3001234567",
       {"3001234567", "+573001234567", "573001234567", "03001234567", "0573001234567",
        "+57 (300) 123-4567"},
       {"3001234568", "300123456", "+13001234567"}},
      {"03001234567", {"3001234567", "+573001234567"}, {"3101234567"}},
      {"+15551234567", {"+1 555 123 4567"}, {"5551234567", "15551234567"}},
      // No usable number: the exact text alone, nothing of the chat kind.
      {"12345", {"12345", " 123-45 "}, {"+5712345", "0012345"}},
      {"3+++++++++", {"3+++++++++"}, {"573+++++++++", "+573+++++++++"}},
  };
  for (const Case& c : cases) {
    const NumerosRestringidos lista{c.entrada};
    for (const char* telefono : c.restringidos) {
      EXPECT_TRUE(lista.restringido(telefono)) << c.entrada << " / " << telefono;
    }
    for (const char* telefono : c.libres) {
      EXPECT_FALSE(lista.restringido(telefono)) << c.entrada << " / " << telefono;
    }
  }
}

TEST(NumerosRestringidos, AddingListsCountsTheNewTextsAndKeepsTheOld) {
  NumerosRestringidos lista{"3001234567", "3109876543"};
  const NumerosRestringidos otra{"3109876543", "+573205550101", ""};
  EXPECT_EQ(lista.agregar(otra), 1u);
  EXPECT_EQ(lista.size(), 3u);
  EXPECT_TRUE(lista.restringido("3001234567"));
  EXPECT_TRUE(lista.restringido("3205550101"));  // by the chat of the new entry
  // Another spelling of a chat already listed is a text of its own.
  EXPECT_EQ(lista.agregar(NumerosRestringidos{"03001234567"}), 1u);
  EXPECT_EQ(lista.size(), 4u);
  lista.clear();
  EXPECT_TRUE(lista.empty());
  EXPECT_FALSE(lista.restringido("3001234567"));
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
  EXPECT_EQ(f.filas, (std::vector<uint32_t>{2}));  // +573001234567 is 3001234567's chat
  EXPECT_EQ(f.excluidos, 3);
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
