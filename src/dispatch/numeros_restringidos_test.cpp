#include "dispatch/numeros_restringidos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>

#include "dispatch/normalizacion_telefono.h"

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

TEST(NumerosRestringidos, AListAddedAtOnceIsTheListAddedOneByOne) {
  // Long enough for the long-list path; each chat written several ways,
  // copies, empty texts and texts that reach no chat, onto a list that
  // already holds some of them.
  std::vector<std::string> texts;
  for (int i = 0; i < 40000; ++i) {
    const std::string national = std::to_string(3000000000LL + i * 13);
    switch (i % 5) {
      case 0: texts.push_back(national); break;
      case 1: texts.push_back("+57" + national); break;
      case 2: texts.push_back("0" + national); break;
      case 3: texts.push_back(std::to_string(i)); break;  // no chat
      default: texts.push_back("");
    }
    // Now and then a text too long to pack: with a chat, and without.
    if (i % 97 == 0) texts.push_back("0000000" + national);
    if (i % 101 == 0) texts.push_back("1234567890123456789" + std::to_string(i));
    if (i % 7 == 0) texts.push_back("57" + national);
    if (i % 11 == 0) texts.push_back(texts[static_cast<size_t>(i / 2)]);
  }
  const std::vector<std::string_view> all(texts.begin(), texts.end());
  ASSERT_GT(std::count_if(all.begin(), all.end(), [](auto v) { return !v.empty(); }), 32768);
  // All of them, and those that pack alone (the list then takes their
  // memory, leaving their copies out in place).
  std::vector<std::string_view> packed;
  std::copy_if(all.begin(), all.end(), std::back_inserter(packed),
               [](std::string_view v) { return v.size() <= kPackedPhoneMax; });
  for (const std::vector<std::string_view>* batch : {&all, &std::as_const(packed)}) {
    const std::vector<std::string_view>& views = *batch;
    for (const std::vector<std::string_view>& held :
         {std::vector<std::string_view>{}, std::vector<std::string_view>(all.begin() + 100,
                                                                         all.begin() + 900)}) {
      NumerosRestringidos one_by_one, at_once;
      for (std::string_view t : held) {
        one_by_one.insert(t);
        at_once.insert(t);
      }
      size_t added = 0;
      for (std::string_view t : views) added += one_by_one.insert(t) ? 1 : 0;
      EXPECT_EQ(at_once.insert_all(views), added);
      EXPECT_EQ(std::vector<std::string>(at_once.begin(), at_once.end()),
                std::vector<std::string>(one_by_one.begin(), one_by_one.end()));
      for (int i = 0; i < 40000; i += 3) {
        const std::string phone = "+57 " + std::to_string(3000000000LL + i * 13);
        ASSERT_EQ(at_once.restringido(phone), one_by_one.restringido(phone)) << phone;
        ASSERT_EQ(at_once.restringido(std::to_string(i)), one_by_one.restringido(std::to_string(i)));
      }
      EXPECT_FALSE(at_once.restringido("3999999999"));
    }
  }
}

// Random cleaned texts (digits and "+" anywhere, some too long to pack)
// as entries and as phones: a phone is restricted exactly when its chat, or
// its text where it reaches none, is an entry's.
TEST(NumerosRestringidos, MatchesByTheChatOfEveryShapeOfText) {
  std::mt19937 random(7);
  auto texto_al_azar = [&] {
    static constexpr std::string_view kPrefijos[] = {"", "3", "57", "+57", "+", "0", "573"};
    static constexpr std::string_view kCaracteres = "0357+0123456789";
    std::string t(kPrefijos[random() % std::size(kPrefijos)]);
    const size_t largo = random() % 19;
    // Mostly 0, 3, 5 and 7, which the rules look for; a "+" now and then.
    for (size_t i = 0; i < largo; ++i) {
      const size_t c = random() % 10 == 0 ? 5 + random() % 10 : random() % 4;
      t += random() % 25 == 0 ? '+' : kCaracteres[c];
    }
    return t;
  };
  auto clave = [](const std::string& limpio) {
    std::string chat;
    return chat_de_telefono_limpio(limpio, chat) ? chat : limpio;
  };
  std::vector<std::string> entradas, telefonos;
  for (int i = 0; i < 3000; ++i) {
    entradas.push_back(texto_al_azar());
    telefonos.push_back(texto_al_azar());
  }
  std::set<std::string> claves;
  for (const std::string& e : entradas) {
    if (!e.empty()) claves.insert(clave(e));
  }
  // One by one and all at once.
  NumerosRestringidos uno_a_uno;
  for (const std::string& e : entradas) uno_a_uno.insert(e);
  const std::vector<std::string_view> vistas(entradas.begin(), entradas.end());
  NumerosRestringidos de_una_vez;
  de_una_vez.insert_all(vistas);
  std::set<std::string> textos(entradas.begin(), entradas.end());
  textos.erase("");
  for (const NumerosRestringidos* lista : {&uno_a_uno, &de_una_vez}) {
    for (const std::string& t : entradas) {
      ASSERT_EQ(lista->restringido(t), !t.empty()) << t;
    }
    size_t restringidos = 0;
    for (const std::string& t : telefonos) {
      const bool esperado = !t.empty() && claves.count(clave(t)) > 0;
      ASSERT_EQ(lista->restringido(t), esperado) << t;
      restringidos += esperado ? 1 : 0;
    }
    EXPECT_GT(restringidos, 100u);  // some phones of other entries' chats
    EXPECT_EQ(std::set<std::string>(lista->begin(), lista->end()), textos);
    EXPECT_EQ(lista->size(), textos.size());
  }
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

// The quick reading of a list's cells gives what telefono_inequivoco gives,
// at the edges of what it reads itself (numbers that pack, texts of digits,
// separators and a "+" in front) and beyond them.
TEST(NumerosRestringidos, ListCellsReadAsTelefonoInequivocoReadsThem) {
  std::vector<CellRef> celdas;
  for (const char* texto :
       {"3001234567", " +57 300-123-4567 ", "(+57) 300 123 4567", "+ 57 300 123 4567",
        "++573001234567", "57+3001234567", "3001234567+", "\t300.123.4567\t", "3.00123E+09",
        "3E9", "300 123 4567 ext 1", "300123456", "0000003001234567", "00000003001234567",
        "+5730012345678901", "+57300123456789012", "573001234567", "12345", "+", "", "   ",
        "\xC2\xA0" "3001234567", "3001234567\n", "tel 3001234567", "5712345678", "571234567",
        "+300123456", "+3001234567", "+12 345 678 901"}) {
    CellRef c;
    c.type = CellType::kText;
    c.text = texto;
    celdas.push_back(c);
  }
  for (const double numero :
       {3001234567.0, 573001234567.0, 5712345678.0, 3.5, 0.0, -0.0, -3001234567.0, 9999993001234567.0, 1e16,
        1e16 + 3001234567.0 * 8, 1.2e17 + 3001234567.0, 300123456.0,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    CellRef c;
    c.type = CellType::kNumber;
    c.number = numero;
    celdas.push_back(c);
  }
  CellRef verdadero;
  verdadero.type = CellType::kBoolean;
  verdadero.number = 1;
  celdas.push_back(verdadero);
  celdas.push_back(CellRef{});
  PackedPhoneList lista;
  std::vector<std::string> esperados;
  size_t leidas = 0;
  for (const CellRef& c : celdas) {
    const std::optional<std::string> esperado = telefono_inequivoco(c);
    EXPECT_EQ(agregar_telefono_inequivoco(c, lista), esperado.has_value())
        << c.text << " " << c.number;
    if (esperado) esperados.push_back(*esperado);
    leidas += esperado ? 1 : 0;
  }
  EXPECT_EQ(std::vector<std::string>(lista.begin(), lista.end()), esperados);
  EXPECT_GT(leidas, 10u);
  EXPECT_FALSE(lista.all_packed());  // the longest texts are kept apart
}

}  // namespace
}  // namespace vt
