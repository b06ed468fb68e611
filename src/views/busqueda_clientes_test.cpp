#include "views/busqueda_clientes.h"

#include <gtest/gtest.h>

#include <memory>

#include "views/plegado_texto.h"

namespace vt {
namespace {

using Rows = std::vector<uint32_t>;

TEST(PlegadoTexto, CaseAccentsAndSpacing) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"José NÚÑEZ", "jose nunez"},
      {"Ñandú Güemes", "nandu guemes"},
      {"ÀÉÎÕÜÇ àéîõüç", "aeiouc aeiouc"},
      {"Straße Æsir Œuvre", "strasse aesir oeuvre"},
      {"Łódź Škoda Ğül", "lodz skoda gul"},
      {"Jose\xCC\x81", "jose"},  // e + combining acute
      {"  Ana \t\n María\xC2\xA0 López  ", "ana maria lopez"},
      {"a\x01"
       "b",
       "ab"},  // control characters vanish
      {"+57 (300) 123-45.67", "+57 (300) 123-45.67"},
      {"Δέλτα 😀 ×", "Δέλτα 😀 ×"},  // other scripts as they are
      {"\xFF\xC3", "\xFF\xC3"},    // stray bytes as they are
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plegar_texto(c.in), c.out) << c.in;
    EXPECT_LE(plegar_texto(c.in).size(), std::string_view(c.in).size()) << c.in;
  }
}

TEST(LeerConsulta, PlaceholderBlankAndPhoneLike) {
  EXPECT_TRUE(leer_consulta("").vacia());
  EXPECT_TRUE(leer_consulta("   ").vacia());
  EXPECT_TRUE(leer_consulta("🔍 Buscar cliente, email o teléfono...").vacia());
  EXPECT_EQ(leer_consulta(" Gómez ").texto, "gomez");
  const struct {
    const char* in;
    const char* digitos;
  } cases[] = {{"300 123", "300123"},
               {"+57 (300)-12.3", "57300123"},
               {"3001234567", "3001234567"},
               {"abc1", ""},
               {"+", ""},
               {"12/05", ""}};
  for (const auto& c : cases) EXPECT_EQ(leer_consulta(c.in).digitos, c.digitos) << c.in;
}

CustomerTable tabla() {
  CustomerTable t;
  auto add = [&](const char* tel, const char* nombre, const char* correo) {
    Cliente c;
    c.Telefono = tel;
    c.NombreCompleto = nombre;
    c.Correo = correo;
    t.rows.push_back(c);
  };
  add("+573001234567", "José Núñez", "jose.nunez@ejemplo.com");  // 0
  add("3009876543", "María López", "MLOPEZ@Ejemplo.com");        // 1
  add("573105550000", "Ana Peña", "ana@ejemplo.com");            // 2
  add("3201112233", "Juan Pérez", "juan123@ejemplo.com");        // 3
  return t;
}

TEST(CustomerSearchIndex, MatchesNameEmailOrPhone) {
  const CustomerSearchIndex idx(tabla());
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"nunez", {0}},
      {"NÚÑEZ", {0}},
      {"maría", {1}},
      {"mlopez@ejemplo", {1}},
      {"PEÑA", {2}},
      {"pe", {1, 2, 3}},  // López, Peña, Pérez
      {"ejemplo.com", {0, 1, 2, 3}},
      {"300 123 45", {0}},  // digits anywhere in the phone
      {"(300) 987-6543", {1}},
      {"+57 310", {2}},
      {"57", {0, 2}},
      {"123", {0, 3}},  // phone 0 and the e-mail of 3
      {"zz", {}},
      {"nunez\tjose", {}},  // no match across fields
      {"gmail", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(idx.buscar(leer_consulta(c.query)), c.rows) << c.query;
}

TEST(CustomerSearchIndex, PhoneLikeQueryIgnoresThePhonesPlusSign) {
  // As text only phone 0 holds "+573"; as digits phone 2 ("573105550000") matches too.
  const CustomerSearchIndex idx(tabla());
  EXPECT_EQ(idx.buscar(leer_consulta("+573")), (Rows{0, 2}));
}

TEST(CustomerSearchIndex, KeysLeftUntilTheFirstSearchFindTheSame) {
  auto t = std::make_shared<const CustomerTable>(tabla());
  std::weak_ptr<const CustomerTable> held = t;
  const CustomerSearchIndex now(*t);
  const CustomerSearchIndex later(std::move(t));
  EXPECT_EQ(later.size(), 4u);
  EXPECT_EQ(later.buscar(leer_consulta("")), now.buscar(leer_consulta("")));
  EXPECT_FALSE(held.expired()) << "no search has needed the keys yet";
  for (const char* q : {"nunez", "pe", "+573", "123", "zz", ""}) {
    EXPECT_EQ(later.buscar(leer_consulta(q)), now.buscar(leer_consulta(q))) << q;
  }
  EXPECT_TRUE(held.expired()) << "the table is let go once the keys are built";
  EXPECT_EQ(CustomerSearchIndex(std::shared_ptr<const CustomerTable>()).buscar(leer_consulta("a")),
            Rows{});
}

TEST(CustomerSearchIndex, EmptyQueryAndEmptyTable) {
  EXPECT_EQ(CustomerSearchIndex(tabla()).buscar(leer_consulta("")), (Rows{0, 1, 2, 3}));
  EXPECT_EQ(CustomerSearchIndex(CustomerTable{}).buscar(leer_consulta("ana")), Rows{});
  EXPECT_EQ(CustomerSearchIndex().buscar(leer_consulta("")), Rows{});
}

}  // namespace
}  // namespace vt
