#include "analysis/procesar_clientes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "intake/compras_fixture_test_util.h"
#include "intake/datos_ejemplo.h"
#include "intake/limpieza_compras.h"
#include "intake/purchase_table.h"

namespace vt {
namespace {

using namespace vt::testing;

const DateTime kHoy = *DateTime::from_civil(2024, 6, 15, 10, 0);

DateTime dias_antes(int64_t days, int hour = 0) {
  CivilDate d = civil_from_days(days_from_civil(2024, 6, 15) - days);
  return *DateTime::from_civil(d.year, d.month, d.day, hour);
}

// A cleaned purchase table built row by row.
class Compras {
 public:
  Compras& add(std::string phone, std::optional<DateTime> when, std::string nombre = "Ana",
               std::string apellido = "Gómez", std::string correo = "a@ejemplo.co") {
    std::vector<CellRef> row = {texto(keep(nombre)), texto(keep(apellido)), texto(keep(phone)),
                                texto(keep(correo)), vacia()};
    if (when) row[4] = CellRef{CellType::kDateTime, {}, 0, *when};
    table_.append_row(row);
    return *this;
  }
  Compras& add_cells(std::vector<CellRef> row) {
    table_.append_row(row);
    return *this;
  }
  const PurchaseTable& table() const { return table_; }

 private:
  std::string_view keep(std::string s) { return texts_.emplace_back(std::move(s)); }
  std::deque<std::string> texts_;
  PurchaseTable table_{{"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"}};
};

Cliente uno(const Compras& compras) {
  Result<CustomerTable> t = procesar_datos_clientes(compras.table(), kHoy);
  EXPECT_TRUE(t.ok());
  EXPECT_EQ(t->size(), 1u);
  return t->size() == 1 ? t->rows[0] : Cliente{};
}

TEST(ProcesarDatosClientes, SinglePurchaseDatedToday) {
  Cliente c = uno(Compras().add("300", dias_antes(0)));
  EXPECT_EQ(c.Telefono, "300");
  EXPECT_EQ(c.NumCompras, 1);
  EXPECT_EQ(c.PrimeraCompra, dias_antes(0));
  EXPECT_EQ(c.UltimaCompra, dias_antes(0));
  EXPECT_EQ(c.RecenciaDias, 0);
  EXPECT_EQ(c.AntiguedadDias, 0);
  EXPECT_EQ(c.ComprasPorAno, 365);
  EXPECT_EQ(c.TasaMensual, 1);
  EXPECT_EQ(c.PeriodoActividadDias, 0);
  EXPECT_TRUE(c.EsNuevo);
  EXPECT_EQ(c.Consistencia_, Consistencia::kBaja);
  EXPECT_EQ(c.FrecuenciaDias, 0);
  EXPECT_EQ(c.DesviacionFrecuencia, 0);
  EXPECT_EQ(c.Compras90Dias, 1);
  EXPECT_EQ(c.Compras180Dias, 1);
  EXPECT_TRUE(c.EsClienteFrecuente);
  EXPECT_FALSE(c.EsClienteConsistente);
}

TEST(ProcesarDatosClientes, YearlyRateDividesBeforeMultiplying) {
  struct Case {
    int compras;
    double por_ano;
    bool below_count;  // the rate falls short of the whole purchase count
    bool frecuente;
  } cases[] = {{6, 5.999999999999999, true, false},
               {3, 2.9999999999999996, true, false},
               {1, 1.0, false, false},
               {7, 7.0, false, true}};
  for (const Case& k : cases) {
    Compras compras;
    for (int i = 0; i < k.compras; ++i) compras.add("300", dias_antes(365 - i * 30));
    Cliente c = uno(compras);
    EXPECT_EQ(c.AntiguedadDias, 365);
    EXPECT_EQ(c.ComprasPorAno, k.por_ano) << k.compras;
    // Six purchases in a year rate below 6: short of the Premium rate condition.
    EXPECT_EQ(c.ComprasPorAno < k.compras, k.below_count) << k.compras;
    EXPECT_EQ(c.EsClienteFrecuente, k.frecuente) << k.compras;
  }
}

TEST(ProcesarDatosClientes, GapsDeviationAndConsistency) {
  struct Case {
    std::vector<int64_t> days_back;  // one purchase each, any order
    double frecuencia, desviacion;
    Consistencia consistencia;
    int64_t periodo;
    bool consistente;
  } cases[] = {
      {{20, 20}, 0, 0, Consistencia::kBaja, 0, false},              // same day: no positive gap
      {{60, 30}, 30, 0, Consistencia::kAlta, 30, false},            // n is not above 2
      {{100, 90, 50}, 25, 15, Consistencia::kMedia, 50, true},      // gaps 10 and 40
      {{100, 95, 35}, 32.5, 27.5, Consistencia::kBaja, 65, false},  // gaps 5 and 60
      {{100, 90, 61}, 19.5, 9.5, Consistencia::kAlta, 39, true},    // gaps 10 and 29
      {{50, 50, 40}, 10, 0, Consistencia::kAlta, 10, true},         // a 0 gap is not positive
  };
  for (const Case& k : cases) {
    Compras compras;
    for (int64_t d : k.days_back) compras.add("300", dias_antes(d, 9));
    Cliente c = uno(compras);
    SCOPED_TRACE(k.days_back.size());
    EXPECT_EQ(c.NumCompras, static_cast<int64_t>(k.days_back.size()));
    EXPECT_DOUBLE_EQ(c.FrecuenciaDias, k.frecuencia);
    EXPECT_DOUBLE_EQ(c.DesviacionFrecuencia, k.desviacion);
    EXPECT_EQ(c.Consistencia_, k.consistencia);
    EXPECT_EQ(c.PeriodoActividadDias, k.periodo);
    EXPECT_EQ(c.EsClienteConsistente, k.consistente);
  }
}

TEST(ProcesarDatosClientes, WholeDaysAgainstTodayRoundDown) {
  // 3 days after today: the latest purchase gives -3 and counts as recent.
  Cliente c = uno(Compras().add("300", dias_antes(200)).add("300", dias_antes(-3)));
  EXPECT_EQ(c.RecenciaDias, -3);
  EXPECT_EQ(c.Compras90Dias, 1);
  EXPECT_EQ(c.Compras180Dias, 1);
  EXPECT_EQ(c.UltimaCompra, dias_antes(-3));

  // Later today than now: -1. Earlier today: 0. Yesterday later than now: 0.
  EXPECT_EQ(uno(Compras().add("300", dias_antes(0, 11))).RecenciaDias, -1);
  EXPECT_EQ(uno(Compras().add("300", dias_antes(0, 9))).RecenciaDias, 0);
  EXPECT_EQ(uno(Compras().add("300", dias_antes(1, 11))).RecenciaDias, 0);

  struct Case {
    int64_t days_back;
    int64_t compras90, compras180;
    bool nuevo;
  } cases[] = {{90, 1, 1, true}, {91, 0, 1, false}, {180, 0, 1, false}, {181, 0, 0, false}};
  for (const Case& k : cases) {
    Cliente one = uno(Compras().add("300", dias_antes(k.days_back)));
    EXPECT_EQ(one.RecenciaDias, k.days_back);
    EXPECT_EQ(one.Compras90Dias, k.compras90) << k.days_back;
    EXPECT_EQ(one.Compras180Dias, k.compras180) << k.days_back;
    EXPECT_EQ(one.EsNuevo, k.nuevo) << k.days_back;
  }
}

TEST(ProcesarDatosClientes, MonthlyRateBySeniority) {
  Cliente c30 = uno(Compras().add("300", dias_antes(30)).add("300", dias_antes(2)));
  EXPECT_EQ(c30.TasaMensual, 2);
  Cliente c31 = uno(Compras().add("300", dias_antes(31)).add("300", dias_antes(2)));
  EXPECT_EQ(c31.TasaMensual, 2.0 / 31 * 30);
  EXPECT_EQ(c31.ComprasPorAno, 2.0 / 31 * 365);
}

TEST(ProcesarDatosClientes, EarliestPurchaseGivesTheNamesTiesByTableOrder) {
  Result<CustomerTable> t =
      procesar_datos_clientes(Compras()
                                  .add("300", dias_antes(5), "Tarde", "Uno", "t@x")
                                  .add("300", dias_antes(40), "Primera", "", "p@x")
                                  .add("300", dias_antes(40), "Segunda", "Dos", "s@x")
                                  .table(),
                              kHoy);
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(t->size(), 1u);
  const Cliente& c = t->rows[0];
  EXPECT_EQ(c.Nombre, "Primera");
  EXPECT_EQ(c.Apellido, "");
  EXPECT_EQ(c.NombreCompleto, "Primera");  // no trailing blank
  EXPECT_EQ(c.Correo, "p@x");
  EXPECT_EQ(c.NumCompras, 3);
}

TEST(ProcesarDatosClientes, CustomersInByteOrderOfThePhoneText) {
  Compras compras;
  for (const char* phone : {"31", "3001234567", "300", "+573001234567", "57+300", "+1"}) {
    compras.add(phone, dias_antes(10));
  }
  Result<CustomerTable> t = procesar_datos_clientes(compras.table(), kHoy);
  ASSERT_TRUE(t.ok());
  std::vector<std::string> phones;
  for (const Cliente& c : t->rows) phones.emplace_back(c.Telefono);
  EXPECT_EQ(phones,
            (std::vector<std::string>{"+1", "+573001234567", "300", "3001234567", "31", "57+300"}));
  EXPECT_FALSE(t->segmentado);
}

TEST(ProcesarDatosClientes, PurchasesWithoutPhoneOrDateAreLeftOut) {
  Compras compras;
  compras.add("", dias_antes(1))
      .add("   ", dias_antes(1))
      .add("300", std::nullopt)
      .add_cells({texto("N"), texto("A"), texto("300"), texto("c"), texto("31/02/2024")})
      .add_cells({texto("N"), texto("A"), vacia(), texto("c"), fecha(2024, 1, 1)});
  Result<CustomerTable> t = procesar_datos_clientes(compras.table(), kHoy);
  ASSERT_TRUE(t.ok());
  EXPECT_TRUE(t->empty());

  compras.add_cells({texto("N"), texto("A"), numero(3004445566), texto("c"), texto("01/06/2024")});
  t = procesar_datos_clientes(compras.table(), kHoy);
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(t->size(), 1u);  // a number phone counts by its digits, a text date is read
  EXPECT_EQ(t->rows[0].Telefono, "3004445566");
  EXPECT_EQ(t->rows[0].RecenciaDias, 14);

  Result<CustomerTable> none = procesar_datos_clientes(PurchaseTable(), kHoy);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(ProcesarDatosClientes, MissingColumnIsAFailure) {
  PurchaseTable t({"Nombre", "Apellido", "Correo", "UltimaCompra"});
  t.append_row(std::vector<CellRef>{texto("a"), texto("b"), texto("c"), fecha(2024, 1, 1)});
  Result<CustomerTable> r = procesar_datos_clientes(t, kHoy);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "no existe la columna 'Telefono'");
}

TEST(ProcesarDatosClientes, FixtureCustomersAsTheReadmeStates) {
  PurchaseTable cleaned = corregir_errores_datos(tabla_fixture());
  Result<CustomerTable> t = procesar_datos_clientes(cleaned, kHoy);
  ASSERT_TRUE(t.ok());
  struct Expected {
    const char* telefono;
    int64_t compras;
    const char* nombre_completo;
  } expected[] = {
      {"+15551234567", 2, "Carla Vélez"}, {"+573205550101", 1, "No especificado Ruiz"},
      {"3001234567", 3, "Óscar Muñoz"},   {"3004445566", 1, "Rosa León"},
      {"3109876543", 3, "Luis Pérez"},    {"57+300", 1, "Pedro"},
      {"573205550101", 1, "María José"},
  };
  ASSERT_EQ(t->size(), std::size(expected));
  for (size_t i = 0; i < t->size(); ++i) {
    EXPECT_EQ(t->rows[i].Telefono, expected[i].telefono);
    EXPECT_EQ(t->rows[i].NumCompras, expected[i].compras) << expected[i].telefono;
    EXPECT_EQ(t->rows[i].NombreCompleto, expected[i].nombre_completo);
  }
  const Cliente& luis = t->rows[4];
  EXPECT_EQ(luis.PrimeraCompra, *DateTime::from_civil(2024, 1, 15));
  EXPECT_EQ(luis.UltimaCompra, *DateTime::from_civil(2024, 3, 5));
  EXPECT_EQ(luis.Correo, "luis@ejemplo.co");
  EXPECT_EQ(t->rows[2].UltimaCompra, *DateTime::from_civil(2024, 4, 5, 14, 30));
}

TEST(ProcesarDatosClientes, SamplePurchasesWithTextDatesGive22Customers) {
  std::mt19937_64 rng(11);
  std::vector<CompraEjemplo> compras = generar_datos_ejemplo(kHoy, rng);
  Result<CustomerTable> t = procesar_datos_clientes(tabla_compras_ejemplo(compras), kHoy);
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(t->size(), 22u);
  int64_t total = 0;
  for (const Cliente& c : t->rows) total += c.NumCompras;
  EXPECT_EQ(total, static_cast<int64_t>(compras.size()));
  EXPECT_EQ(t->rows[0].Telefono, "3100000000");
  EXPECT_EQ(t->rows[0].Nombre, "Premium0");
  EXPECT_GE(t->rows[0].RecenciaDias, 1);  // dates are midnight of a past day
}

TEST(ProcesarDatosClientes, ManyCustomersMatchAPlainRecomputation) {
  // Grouping, ordering, names and dates against a plain map of phone texts, on
  // random data with enough customers to be built on two threads: once with
  // long phones among them, once with every phone of at most 16 bytes (put in
  // order as integers).
  for (const bool with_long : {true, false}) {
    SCOPED_TRACE(with_long ? "with long phones" : "all of at most 16 bytes");
    std::mt19937_64 rng(5);
    Compras compras;
    struct Compra {
      DateTime when;
      std::string nombre;
    };
    std::map<std::string, std::vector<Compra>> by_phone;
    for (int i = 0; i < 24000; ++i) {
      // Short phones, long ones sharing their first 16 bytes, bytes above 0x7F.
      std::string phone;
      switch (rng() % 4) {
        case 0:
          phone = with_long ? "+5730012345678901" + std::to_string(rng() % 40)
                            : "+57300" + std::to_string(rng() % 4000);
          break;
        case 1:
          phone = with_long ? "57300123456789\xC3\xB1" + std::to_string(rng() % 30)
                            : "300\xC3\xB1" + std::to_string(rng() % 300);
          break;
        default:
          phone = std::to_string(3000000000 + rng() % 9000);
          break;
      }
      const DateTime when =
          dias_antes(static_cast<int64_t>(rng() % 400) - 5, static_cast<int>(rng() % 2) * 12);
      const std::string nombre = "N" + std::to_string(i);
      compras.add(phone, when, nombre);
      by_phone[phone].push_back({when, nombre});
    }
    Result<CustomerTable> t = procesar_datos_clientes(compras.table(), kHoy);
    ASSERT_TRUE(t.ok());
    ASSERT_GT(by_phone.size(), 5000u);
    ASSERT_EQ(t->size(), by_phone.size());
    size_t i = 0;
    for (const auto& [phone, list] : by_phone) {
      const Cliente& c = t->rows[i++];
      ASSERT_EQ(c.Telefono, phone);
      EXPECT_EQ(c.NumCompras, static_cast<int64_t>(list.size()));
      // The earliest purchase, the first in table order among equal dates.
      auto earliest = std::min_element(
          list.begin(), list.end(), [](const Compra& a, const Compra& b) { return a.when < b.when; });
      auto latest = std::max_element(
          list.begin(), list.end(), [](const Compra& a, const Compra& b) { return a.when < b.when; });
      EXPECT_EQ(c.PrimeraCompra, earliest->when) << phone;
      EXPECT_EQ(c.UltimaCompra, latest->when) << phone;
      EXPECT_EQ(c.Nombre, earliest->nombre) << phone;
    }
  }
}

TEST(ProcesarDatosClientes, DatesCenturiesApartKeepEverySecond) {
  // Dates are bucketed as seconds from the earliest of all, in one 32-bit
  // word each while they span up to 136 years, in two beyond.
  const DateTime old = *DateTime::from_civil(1850, 3, 1, 7, 15, 9);
  const DateTime later = *DateTime::from_civil(2024, 6, 1, 23, 59, 58);
  for (const DateTime first : {old, *DateTime::from_civil(2001, 1, 2, 3, 4, 5)}) {
    SCOPED_TRACE(first.seconds());
    Compras compras;
    compras.add("301", later, "Luis").add("300", later, "Eva").add("300", first, "Ana");
    compras.add("301", dias_antes(3, 12), "Raúl");
    Result<CustomerTable> t = procesar_datos_clientes(compras.table(), kHoy);
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(t->size(), 2u);
    const Cliente& a = t->rows[0];
    EXPECT_EQ(a.Telefono, "300");
    EXPECT_EQ(a.Nombre, "Ana");
    EXPECT_EQ(a.NumCompras, 2);
    EXPECT_EQ(a.PrimeraCompra, first);
    EXPECT_EQ(a.UltimaCompra, later);
    const Cliente& b = t->rows[1];
    EXPECT_EQ(b.Telefono, "301");
    EXPECT_EQ(b.Nombre, "Luis");
    EXPECT_EQ(b.PrimeraCompra, later);
    EXPECT_EQ(b.UltimaCompra, dias_antes(3, 12));
  }
}

TEST(ProcesarDatosClientes, PhoneIndexLeftByTheCleaningGivesTheSameCustomers) {
  // The same rows cleaned while streaming (which leaves an index by phone with
  // the table) and cleaned as a whole table (no index): the same customers.
  const std::vector<std::string> headings = {"Ciudad", "UltimaCompra", "Telefono", "Nombre",
                                             "Correo", "Apellido",     "Telefono"};
  static const char* kPhones[] = {"3001234567", " 300 123 4567 ", "+57 300 123 4567", "",
                                  "   ",        "abc",            "+573209998877123456789"};
  static const char* kDates[] = {"05/03/2024", "31/02/2024", "2024-02-20 10:00", "ayer"};
  std::mt19937_64 rng(3);
  PurchaseTable raw(headings);
  for (int i = 0; i < 20000; ++i) {
    const std::string nombre = "N" + std::to_string(i);
    const std::string digits = std::to_string(3100000000 + rng() % 5000);
    CellRef phone = rng() % 3 == 0 ? numero(static_cast<double>(3000000000 + rng() % 3000))
                                   : texto(kPhones[rng() % std::size(kPhones)]);
    if (rng() % 2 == 0) phone = texto(digits);
    CellRef when = rng() % 4 == 0 ? texto(kDates[rng() % std::size(kDates)])
                                  : fecha(2023 + static_cast<int>(rng() % 2),
                                          1 + static_cast<int>(rng() % 12),
                                          1 + static_cast<int>(rng() % 28));
    if (rng() % 50 == 0) when = vacia();
    const std::vector<CellRef> row = {texto("Cali"), when,          phone,       texto(nombre),
                                      texto("c@e.co"), texto("Díaz"), texto("999")};
    raw.append_row(row);
  }
  const PurchaseTable whole = corregir_errores_datos(raw);
  ASSERT_EQ(whole.phone_index(), nullptr);
  Result<CustomerTable> b = procesar_datos_clientes(whole, kHoy);
  ASSERT_TRUE(b.ok());
  ASSERT_GT(b->size(), 4096u);

  // The builder may be told any number of rows to expect: right, none, far
  // too few or far too many.
  PurchaseTable streamed;
  for (size_t expected : {size_t{0}, size_t{7}, raw.row_count(), size_t{1} << 20}) {
    auto builder = PurchaseTableBuilder::start(headings, expected);
    ASSERT_TRUE(builder.ok());
    for (size_t r = 0; r < raw.row_count(); ++r) {
      std::vector<CellRef> row;
      for (size_t c = 0; c < headings.size(); ++c) row.push_back(raw.cell(r, c));
      builder->add_row(row);
    }
    streamed = std::move(*builder).finish();
    ASSERT_NE(streamed.phone_index(), nullptr);
    Result<CustomerTable> a = procesar_datos_clientes(streamed, kHoy);
    ASSERT_TRUE(a.ok());
    ASSERT_EQ(a->size(), b->size()) << expected;
    for (size_t i = 0; i < a->size(); ++i) {
      const Cliente& x = a->rows[i];
      const Cliente& y = b->rows[i];
      ASSERT_EQ(x.Telefono, y.Telefono) << expected;
      EXPECT_EQ(x.NombreCompleto, y.NombreCompleto) << x.Telefono;
      EXPECT_EQ(x.NumCompras, y.NumCompras) << x.Telefono;
      EXPECT_EQ(x.PrimeraCompra, y.PrimeraCompra) << x.Telefono;
      EXPECT_EQ(x.UltimaCompra, y.UltimaCompra) << x.Telefono;
      EXPECT_EQ(x.DesviacionFrecuencia, y.DesviacionFrecuencia) << x.Telefono;
    }
  }

  // A copy shares the index; a row added afterwards drops it.
  PurchaseTable copy = streamed;
  EXPECT_EQ(copy.phone_index(), streamed.phone_index());
  copy.append_row(std::vector<CellRef>{texto("Cali"), fecha(2024, 1, 2), texto("3001234567"),
                                       texto("Ana"), texto("a@e.co"), texto("Ruiz"), vacia()});
  EXPECT_EQ(copy.phone_index(), nullptr);
  Result<CustomerTable> c = procesar_datos_clientes(copy, kHoy);
  ASSERT_TRUE(c.ok());
  int64_t purchases = 0, purchases_before = 0;
  for (const Cliente& x : c->rows) purchases += x.NumCompras;
  for (const Cliente& x : b->rows) purchases_before += x.NumCompras;
  EXPECT_EQ(purchases, purchases_before + 1);
}

}  // namespace
}  // namespace vt
