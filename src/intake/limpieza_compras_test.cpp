#include "intake/limpieza_compras.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "intake/compras_fixture_test_util.h"

namespace vt {
namespace {

using namespace vt::testing;

// Stops at the minute, so a difference in seconds does not show. Any cell that is not a date gives
// "", the same mark the expected rows use for no date.
std::string date_text(const CellRef& c) {
  return c.type == CellType::kDateTime ? c.date_time.format("%Y-%m-%d %H:%M") : "";
}

TEST(ColumnasRequeridas, FirstMissingInCheckOrder) {
  // When several headings are missing, the order of kColumnasRequeridas decides which one is
  // named, not the order of the workbook. The fourth case lacks both Nombre and UltimaCompra and
  // must report Nombre.
  struct Case {
    std::vector<std::string> headings;
    const char* error;  // "" when all are there
  } cases[] = {
      {{"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"}, ""},
      {{"UltimaCompra", "Ciudad", "Correo", "Telefono", "Apellido", "Nombre"}, ""},
      {{"Nombre", "Apellido", "Telefono", "UltimaCompra"}, "Falta la columna requerida: Correo"},
      {{"Apellido", "Telefono", "Correo"}, "Falta la columna requerida: Nombre"},
      {{"Nombre", "Apellido", "Teléfono", "Correo", "UltimaCompra"},
       "Falta la columna requerida: Telefono"},
      {{"Nombre", "Apellido", "Telefono ", "Correo", "UltimaCompra"},
       "Falta la columna requerida: Telefono"},
      {{"nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"},
       "Falta la columna requerida: Nombre"},
      {{}, "Falta la columna requerida: Nombre"},
  };
  for (const Case& c : cases) {
    Status s = verificar_columnas_requeridas(c.headings);
    EXPECT_EQ(s.ok() ? "" : s.error().message, c.error);
    // start() runs the same check before it builds anything, so both must give the same message. A
    // builder that does start is dropped here without finish(), which its destructor has to allow.
    auto builder = PurchaseTableBuilder::start(c.headings);
    EXPECT_EQ(builder.ok() ? "" : builder.error().message, c.error);
  }
}

TEST(CorregirErroresDatos, FixtureRowsAsTheReadmeStates) {
  PurchaseTable raw = tabla_fixture();
  PurchaseTable t = corregir_errores_datos(raw);
  EXPECT_EQ(raw, tabla_fixture());  // the input is not changed
  ASSERT_EQ(t.row_count(), 14u);    // rows 11 and 12 dropped
  ASSERT_EQ(t.headings(), encabezados_fixture());

  // The fields follow the columns 0 to 5 of the fixture's headings, so the optional column comes
  // first and each required one sits one place further than in kColumnasRequeridas.
  struct Expected {
    const char* ciudad;
    const char* nombre;
    const char* apellido;
    const char* telefono;
    const char* correo;
    const char* fecha;  // "" for no date
  } rows[] = {
      {"Bogotá", "Ana", "Gómez", "3001234567", "ana@ejemplo.co", "2024-03-05 00:00"},
      {"Bogotá", "Ana", "Gómez", "3001234567", "ana@ejemplo.co", "2024-04-05 14:30"},
      {"Cali", "Luis", "Pérez", "3109876543", "luis@ejemplo.co", "2024-01-15 00:00"},
      {"Cali", "Luis", "Pérez", "3109876543", "no-especificado@ejemplo.com", "2024-03-05 00:00"},
      {"Cali", "Luis", "Pérez", "3109876543", "luis@ejemplo.co", "2024-02-20 00:00"},
      {"Medellín", "No especificado", "Ruiz", "+573205550101", "x@ejemplo.co", "2023-12-24 00:00"},
      {"Medellín", "María José", "", "573205550101", "mj@ejemplo.co", "2024-05-01 00:00"},
      {"Pasto", "Óscar", "Muñoz", "3001234567", "oscar@ejemplo.co", "2024-02-29 00:00"},
      {"Cusco", "Ñusta", "Díaz", "3157778899", "nusta@ejemplo.co", ""},
      {"Cusco", "Ñusta", "Díaz", "3157778899", "nusta@ejemplo.co", ""},
      {"Quito", "Carla", "Vélez", "+15551234567", "carla@ejemplo.co", "2024-06-30 23:59"},
      {"Quito", "Carla", "Vélez", "+15551234567", "carla@ejemplo.co", "2024-06-30 23:59"},
      {"Lima", "Pedro", "", "57+300", "p@ejemplo.co", "2024-07-07 00:00"},
      {"Lima", "Rosa", "León", "3004445566", "rosa@ejemplo.co", "2024-01-01 00:00"},
  };
  // The row count asserted above keeps rows[r] within its 14 entries.
  for (size_t r = 0; r < t.row_count(); ++r) {
    const Expected& e = rows[r];
    SCOPED_TRACE(r);
    for (size_t c = 0; c < 5; ++c) EXPECT_EQ(t.cell(r, c).type, CellType::kText);
    EXPECT_EQ(t.cell(r, 0).text, e.ciudad);  // the extra column is carried along
    EXPECT_EQ(t.cell(r, 1).text, e.nombre);
    EXPECT_EQ(t.cell(r, 2).text, e.apellido);
    EXPECT_EQ(t.cell(r, 3).text, e.telefono);
    EXPECT_EQ(t.cell(r, 4).text, e.correo);
    EXPECT_EQ(date_text(t.cell(r, 5)), e.fecha);
    // An unreadable date must leave a truly empty cell, not an empty text. *e.fecha is the first
    // character, which is zero for "".
    EXPECT_EQ(t.cell(r, 5).type, *e.fecha ? CellType::kDateTime : CellType::kEmpty);
  }
}

// Each row has a phone with a digit, since a row whose phone cleans to nothing would be dropped
// and shift the row numbers checked below.
TEST(CorregirErroresDatos, BlankCellsAndOtherKindsInNameColumns) {
  PurchaseTable raw({"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"});
  raw.append_row(std::vector<CellRef>{texto("   "), texto("\t"), texto("1"), texto("  "), vacia()});
  raw.append_row(std::vector<CellRef>{texto(""), texto(""), texto("2"), texto(""), texto("")});
  // Three cells that are not text in one row: each is turned into text in a buffer of its own
  // column. With one buffer for all, a later conversion would overwrite the text an earlier cell
  // still points to.
  raw.append_row(std::vector<CellRef>{numero(42), CellRef{CellType::kBoolean, {}, 1, {}},
                                      texto("3"), fecha(2024, 1, 2, 3, 4), vacia()});
  // Unicode blanks around (no-break space, ideographic space) are trimmed too.
  raw.append_row(std::vector<CellRef>{texto("\xC2\xA0"
                                            "Ana María\xE3\x80\x80"),
                                      texto("\tGómez "), texto("4"), texto(" a@b.co\n"), vacia()});
  PurchaseTable t = corregir_errores_datos(raw);
  ASSERT_EQ(t.row_count(), 4u);
  // Only blanks: the empty text, not the defaults.
  EXPECT_EQ(t.cell(0, 0).text, "");
  EXPECT_EQ(t.cell(0, 1).text, "");
  EXPECT_EQ(t.cell(0, 3).text, "");
  // A text without a single character is an empty cell: the defaults.
  EXPECT_EQ(t.cell(1, 0).text, "No especificado");
  EXPECT_EQ(t.cell(1, 1).text, "");
  EXPECT_EQ(t.cell(1, 3).text, "no-especificado@ejemplo.com");
  // Other kinds become their text form.
  EXPECT_EQ(t.cell(2, 0).text, "42");
  EXPECT_EQ(t.cell(2, 1).text, "True");
  EXPECT_EQ(t.cell(2, 3).text, "2024-01-02 03:04:00");
  EXPECT_EQ(t.cell(3, 0).text, "Ana María");
  EXPECT_EQ(t.cell(3, 1).text, "Gómez");
  EXPECT_EQ(t.cell(3, 3).text, "a@b.co");
}

TEST(CorregirErroresDatos, StepsApplyOnlyToColumnsThatExist) {
  // The required columns are checked by the builder, not by corregir_errores_datos, so a table
  // without most of them can be cleaned here.
  PurchaseTable only_names({"Nombre", "Otra"});
  only_names.append_row(std::vector<CellRef>{vacia(), texto(" x ")});
  PurchaseTable t = corregir_errores_datos(only_names);
  ASSERT_EQ(t.row_count(), 1u);  // no phone column: nothing is dropped
  EXPECT_EQ(t.cell(0, 0).text, "No especificado");
  EXPECT_EQ(t.cell(0, 1).text, " x ");  // untouched

  PurchaseTable phones({"Telefono", "Telefono"});
  phones.append_row(std::vector<CellRef>{texto(" 300-1 "), texto(" 300-1 ")});
  // The first Telefono alone decides whether the row stays: "abc" leaves nothing, so the row goes
  // although the second column holds 300.
  phones.append_row(std::vector<CellRef>{texto("abc"), texto("300")});
  t = corregir_errores_datos(phones);
  ASSERT_EQ(t.row_count(), 1u);
  EXPECT_EQ(t.cell(0, 0).text, "3001");
  EXPECT_EQ(t.cell(0, 1).text, " 300-1 ");  // a repeated heading: only the first is cleaned

  EXPECT_EQ(corregir_errores_datos(PurchaseTable()), PurchaseTable());
}

TEST(CorregirErroresDatos, PhonesStoredAsNumbersGiveTheDigitsOfTheirText) {
  // Whole numbers below 1e18 in size take the direct route to digits, while 12.5 and 1e20 go
  // through their text form. Both zeros must give one digit, "0", or their rows would be dropped.
  // The sign of -57 is lost on either route.
  const double cases[] = {3001234567.0, 0.0, -57.0, 12.5, 1e20, 123456789012345678.0, -0.0};
  PurchaseTable phones({"Telefono"});
  for (double n : cases) phones.append_row(std::vector<CellRef>{numero(n)});
  const PurchaseTable t = corregir_errores_datos(phones);
  ASSERT_EQ(t.row_count(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string digits;
    // The expected phone is built from the cell's text form by keeping digits and plus signs,
    // which holds the direct route to the result of the longer one.
    for (char c : cell_text(numero(cases[i]))) {
      if ((c >= '0' && c <= '9') || c == '+') digits.push_back(c);
    }
    EXPECT_EQ(t.cell(i, 0).text, digits) << cases[i];
  }
  EXPECT_EQ(t.cell(0, 0).text, "3001234567");
  EXPECT_EQ(t.cell(2, 0).text, "57");
}

// Rows of random cells of every kind, some of them blank or unreadable.
std::vector<std::vector<CellRef>> random_rows(std::mt19937_64& rng, size_t count) {
  // The texts are literals, so the cells returned stay valid after the function ends.
  static const std::string_view kTexts[] = {
      "",      "  ",         "Ana",        " Luis ",           "300 123 4567", "+57 (300)",
      "abc",   "05/03/2024", "31/02/2024", "2024-02-20 10:00", "ayer",         "\xC2\xA0x\xC2\xA0",
      "57+300"};
  std::vector<std::vector<CellRef>> rows(count);
  for (auto& row : rows) {
    // Seven cells, one for each heading of the tests that use these rows.
    for (int c = 0; c < 7; ++c) {
      // Cases 4 and 5 both reach the default, so about one cell in three is a text.
      switch (rng() % 6) {
        case 0:
          row.push_back(vacia());
          break;
        case 1:
          row.push_back(numero(static_cast<double>(rng() % 4000000000)));
          break;
        case 2:
          // Eighths are exact in binary: one value in eight is whole on average, and the others
          // carry a fraction, up to 12499.875.
          row.push_back(numero(static_cast<double>(rng() % 100000) / 8));
          break;
        case 3:
          // Days stop at 28 so that every month has them.
          row.push_back(fecha(2020 + rng() % 5, 1 + rng() % 12, 1 + rng() % 28));
          break;
        default:
          row.push_back(texto(kTexts[rng() % std::size(kTexts)]));
          break;
      }
    }
  }
  return rows;
}

TEST(PurchaseTableBuilder, StreamingEqualsCleaningTheWholeTable) {
  std::vector<std::string> headings = {"UltimaCompra", "Correo", "Extra",   "Telefono",
                                       "Apellido",     "Nombre", "Telefono"};
  std::mt19937_64 rng(7);
  // Enough rows for several batches on the cleaning thread.
  std::vector<std::vector<CellRef>> rows = random_rows(rng, 20000);

  PurchaseTable raw(headings);
  auto builder = PurchaseTableBuilder::start(headings);
  ASSERT_TRUE(builder.ok());
  for (size_t i = 0; i < rows.size() / 2; ++i) builder->add_row(rows[i]);
  // Moved half-way, while its cleaning thread is at work: nothing is lost.
  PurchaseTableBuilder moved = std::move(*builder);
  for (size_t i = rows.size() / 2; i < rows.size(); ++i) moved.add_row(rows[i]);
  for (const auto& row : rows) raw.append_row(row);
  PurchaseTable streamed = std::move(moved).finish();
  PurchaseTable cleaned = corregir_errores_datos(raw);
  EXPECT_EQ(streamed, cleaned);
  EXPECT_GT(cleaned.row_count(), 7000u);
  EXPECT_LT(cleaned.row_count(), rows.size());

  // Told to expect many more rows than come: the table's memory is made
  // ready ahead of them on another thread, and what no row took is let go.
  auto hinted = PurchaseTableBuilder::start(headings, 50 * rows.size());
  ASSERT_TRUE(hinted.ok());
  for (const auto& row : rows) hinted->add_row(row);
  const PurchaseTable from_hint = std::move(*hinted).finish();
  EXPECT_EQ(from_hint, cleaned);
  EXPECT_EQ(from_hint.unused_blocks(), 0u);
  {
    // Where the process has but one processor, the caller's thread makes
    // the memory ready itself.
    cpu_set_t before, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    auto alone = PurchaseTableBuilder::start(headings, 50 * rows.size());
    ASSERT_TRUE(alone.ok());
    for (const auto& row : rows) alone->add_row(row);
    const PurchaseTable from_alone = std::move(*alone).finish();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(from_alone, cleaned);
  }

  auto fixture = PurchaseTableBuilder::start(encabezados_fixture());
  ASSERT_TRUE(fixture.ok());
  for (const auto& row : filas_fixture()) fixture->add_row(row);
  EXPECT_EQ(std::move(*fixture).finish(), corregir_errores_datos(tabla_fixture()));
}

TEST(PurchaseTableBuilder, TextsFromTheSharedBlockGiveTheSameTableWithoutCopies) {
  std::vector<std::string> headings = {"UltimaCompra", "Correo", "Extra",   "Telefono",
                                       "Apellido",     "Nombre", "Telefono"};
  std::mt19937_64 rng(11);
  std::vector<std::vector<CellRef>> rows = random_rows(rng, 20000);
  // The same texts moved into one block, as a reader's shared strings.
  std::string joined;
  for (const auto& row : rows) {
    for (const CellRef& c : row) joined += c.text;
  }
  auto block = std::make_shared<const std::string>(joined);
  // Watches the block without owning it, so it can tell later whether the block still exists.
  std::weak_ptr<const std::string> alive = block;
  size_t at = 0;
  for (auto& row : rows) {
    // Walks the cells in the order they were joined, so a running offset finds each text: "Ana"
    // then " Luis " would sit at 0 and 3, and the next at 9. Empty texts take no room.
    for (CellRef& c : row) {
      c.text = std::string_view(*block).substr(at, c.text.size());
      at += c.text.size();
    }
  }
  PurchaseTable raw(headings);
  for (const auto& row : rows) raw.append_row(row);

  auto builder = PurchaseTableBuilder::start(headings, 0, {block->data(), block->size(), block});
  ASSERT_TRUE(builder.ok());
  for (const auto& row : rows) builder->add_row(row);
  PurchaseTable streamed = std::move(*builder).finish();
  block.reset();
  EXPECT_EQ(streamed, corregir_errores_datos(raw));
  raw = PurchaseTable();
  // This must stop the test before the block is used below, since lock() gives null once it has
  // expired. The reference taken there does not keep the block alive by itself.
  ASSERT_FALSE(alive.expired()) << "the table holds the block";
  // Names read from the block, trimmed or not, are views into it.
  const std::string& texts = *alive.lock();
  size_t views = 0, names = 0;
  for (size_t r = 0; r < streamed.row_count(); ++r) {
    // Column 5 is Nombre. Only "Luis", trimmed from " Luis ", and "abc" are counted: the default
    // name and names made from numbers have no place in the block to point to.
    const std::string_view nombre = streamed.cell(r, 5).text;
    if (nombre == "Luis" || nombre == "abc") {
      ++names;
      views += nombre.data() >= texts.data() && nombre.data() < texts.data() + texts.size();
    }
  }
  // Without a minimum, zero names and zero views would also be equal.
  EXPECT_GT(names, 100u);
  EXPECT_EQ(views, names);
}

TEST(PurchaseTableBuilder, APhoneSeenBeforeIsStoredOnce) {
  std::vector<std::string> headings(kColumnasRequeridas.begin(), kColumnasRequeridas.end());
  auto builder = PurchaseTableBuilder::start(headings);
  ASSERT_TRUE(builder.ok());
  // Each entry adds two rows, first the number 3001 and then this text, so phones[i] lands in row
  // 2i + 1 and "3002" in row 3.
  const char* phones[] = {"300 1", "3002", " 3001 ", "3001", "3001"};
  for (size_t i = 0; i < std::size(phones); ++i) {
    // The last row's date is unreadable: it takes no part in the customers.
    const CellRef when = i + 1 < std::size(phones) ? fecha(2024, 1, 1 + static_cast<int>(i))
                                                   : texto("ayer");
    builder->add_row(std::vector<CellRef>{texto("Ana"), texto(""), numero(3001), texto("a@e.co"),
                                          when});
    builder->add_row(std::vector<CellRef>{texto("Ana"), texto(""), texto(phones[i]),
                                          texto("a@e.co"), when});
  }
  const PurchaseTable t = std::move(*builder).finish();
  ASSERT_EQ(t.row_count(), 2 * std::size(phones));
  for (size_t r = 0; r < t.row_count(); ++r) {
    EXPECT_EQ(t.cell(r, 2).text, r == 3 ? "3002" : "3001") << r;
    // Every counted row shares the text of the first row with its phone.
    if (r != 3 && r < t.row_count() - 2) {
      // Compares addresses, as a second copy of "3001" would have equal contents. Rows 8 and 9 are
      // exempt: they are not counted, so they have no stored text to look up and each stores its
      // own.
      EXPECT_EQ(t.cell(r, 2).text.data(), t.cell(0, 2).text.data()) << r;
    }
  }
}

TEST(PurchaseTableBuilder, NoRowsOrNoUsablePhoneGivesAnEmptyTable) {
  std::vector<std::string> headings(kColumnasRequeridas.begin(), kColumnasRequeridas.end());
  auto builder = PurchaseTableBuilder::start(headings);
  ASSERT_TRUE(builder.ok());
  // "sin" has no digit, so the only row is dropped, and finish() must still give a table that
  // keeps its headings.
  builder->add_row(std::vector<CellRef>{texto("A"), texto("B"), texto("sin"), vacia(), vacia()});
  PurchaseTable t = std::move(*builder).finish();
  EXPECT_EQ(t.row_count(), 0u);
  EXPECT_EQ(t.headings(), headings);
}

TEST(PurchaseTableBuilder, ReportsEveryRowItCouldNotUseCheaplyOnTheCleaningThread) {
  // 30,000 rows, enough for batches on the cleaning thread: blank rows, rows
  // without a phone, unreadable dates, and two customers whose phone reaches
  // no chat; more rows at fault than the detail keeps.
  std::vector<std::string> headings(kColumnasRequeridas.begin(), kColumnasRequeridas.end());
  auto builder = PurchaseTableBuilder::start(headings);
  ASSERT_TRUE(builder.ok());
  struct Esperado {
    int64_t vacias = 0, sin_telefono = 0, fecha = 0, no_valido = 0;
  } esperado;
  std::vector<FilaConProblema> primeros;
  for (uint64_t i = 0; i < 30000; ++i) {
    if (i % 1000 == 999) {
      builder->add_row(std::vector<CellRef>(5));
      ++esperado.vacias;
      continue;
    }
    const std::string own = "3" + std::to_string(100000000 + i % 2000);
    std::string_view phone = own;
    std::string_view date = "01/03/2024";
    std::optional<MotivoFila> motivo;
    if (i % 3 == 1) {
      phone = "--", motivo = MotivoFila::kSinTelefono, ++esperado.sin_telefono;
    } else if (i % 7 == 2) {
      date = "31/02/2024", motivo = MotivoFila::kFechaIlegible, ++esperado.fecha;
    } else if (i % 11 == 3) {
      phone = i % 2 ? "12345" : "+57 30", motivo = MotivoFila::kTelefonoNoValido;
      ++esperado.no_valido;
    }
    builder->add_row(std::vector<CellRef>{texto("Ana"), vacia(), texto(phone), vacia(), texto(date)});
    if (motivo && primeros.size() < 3) {
      primeros.push_back({i, *motivo, std::string(*motivo == MotivoFila::kFechaIlegible ? date : phone), ""});
    }
  }
  const PurchaseTable t = std::move(*builder).finish();
  const InformeCarga& informe = builder->informe();
  EXPECT_EQ(informe.filas, 30000);
  EXPECT_EQ(informe.filas_vacias, esperado.vacias);
  EXPECT_EQ(informe.sin_telefono, esperado.sin_telefono);
  EXPECT_EQ(informe.fecha_ilegible, esperado.fecha);
  EXPECT_EQ(informe.telefono_no_valido, esperado.no_valido);
  EXPECT_EQ(informe.clientes_no_validos, 2);  // "12345" and "+5730"
  EXPECT_EQ(static_cast<int64_t>(t.row_count()),
            30000 - esperado.vacias - esperado.sin_telefono);
  ASSERT_EQ(informe.detalle.size(), InformeCarga::kMaximoDetalle);
  EXPECT_FALSE(informe.detalle_completo());
  for (size_t k = 0; k < primeros.size(); ++k) {
    EXPECT_EQ(informe.detalle[k].indice, primeros[k].indice) << k;
    EXPECT_EQ(informe.detalle[k].motivo, primeros[k].motivo) << k;
    EXPECT_EQ(informe.detalle[k].valor, primeros[k].valor) << k;
  }
  EXPECT_TRUE(std::is_sorted(informe.detalle.begin(), informe.detalle.end(),
                             [](const auto& a, const auto& b) { return a.indice < b.indice; }));
  EXPECT_EQ(informe.numero_fila(informe.detalle[0]), 3u);  // headings in row 1

  // The fixture: Ñusta's two dates, two rows without a phone, Pedro's 57+300.
  auto fixture = PurchaseTableBuilder::start(encabezados_fixture());
  ASSERT_TRUE(fixture.ok());
  for (const auto& row : filas_fixture()) fixture->add_row(row);
  (void)std::move(*fixture).finish();
  const InformeCarga& f = fixture->informe();
  EXPECT_EQ(f.filas, 16);
  EXPECT_EQ(f.sin_telefono, 2);
  EXPECT_EQ(f.fecha_ilegible, 2);
  EXPECT_EQ(f.telefono_no_valido, 1);
  EXPECT_TRUE(f.detalle_completo());
  ASSERT_EQ(f.detalle.size(), 5u);
  EXPECT_EQ(f.detalle[0].telefono, "3157778899");
  EXPECT_EQ(f.detalle[2].valor, "");
  EXPECT_EQ(f.detalle[4].valor, "57+300");
}

TEST(InformeCarga, TheLoadBoxSaysWhatWasLeftOutAndWhy) {
  InformeCarga vacio;
  vacio.filas = 10;
  EXPECT_EQ(texto_informe_carga(vacio, 0), "");
  InformeCarga blancas = vacio;
  blancas.filas_vacias = 1;
  EXPECT_EQ(texto_informe_carga(blancas, 0), "\n\nSe saltó 1 fila vacía.");
  InformeCarga todo;
  todo.filas = 1998;
  todo.filas_vacias = 2;
  todo.sin_telefono = 3;
  todo.fecha_ilegible = 1;
  todo.telefono_no_valido = 4;
  todo.clientes_no_validos = 2;
  EXPECT_EQ(texto_informe_carga(todo, 1),
            "\n\n⚠️ Filas con problemas, de 1998 leídas:\n"
            "• 3 filas sin teléfono: no se cargaron.\n"
            "• 1 fila con una fecha que no se puede leer: cuenta como compra, pero no en el "
            "análisis. Por eso 1 cliente no aparece en el análisis.\n"
            "• 4 filas de 2 clientes con un teléfono que no puede ser de WhatsApp: se analizan, "
            "pero no recibirán mensajes.\n\n"
            "Vea cuáles (fila, columna y valor) con «📋 Ver filas con problemas», en la tarjeta "
            "de carga.\nSe saltaron 2 filas vacías.");
}

}  // namespace
}  // namespace vt
