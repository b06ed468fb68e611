// Restricted-numbers workbooks: the phone column found by its heading, its
// cells cleaned into the set, and hostile files refused or read correctly.
#include "platform/restricted_numbers_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/testing/hostile_corpus.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/zip_builder.h"
#include "platform/registro_envios.h"
#include "platform/workbook.h"

namespace vt::platform {
namespace {

using testing::TempDir;
using Numbers = std::vector<std::string>;

// Sorted copies compare alike whatever order the set yields its numbers in.
Numbers sorted(const NumerosRestringidos& set) {
  Numbers out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

// Writes the rows as the only sheet of lista.xlsx and returns its path. The name is fixed, so a
// second call with the same folder replaces the file; read the first one before calling again.
std::string written(const TempDir& dir, const std::vector<std::string>& headings,
                    std::vector<std::vector<WriteCell>> rows) {
  const std::string path = dir.file("lista.xlsx");
  EXPECT_TRUE(write_workbook(path, {{"Hoja1", headings, std::move(rows)}}).ok());
  return path;
}

TEST(RestrictedNumbersFile, PurchaseFixturesOfEveryWriterGiveTheirPhones) {
  // Text, number and blank phone cells; "no tiene" and the empty cell give
  // nothing, and "57+300", which reaches no chat, is named instead.
  const Numbers expected{"+15551234567", "+573205550101", "3001234567", "3004445566",
                         "3109876543",   "3157778899",    "573205550101"};
  for (const char* name : {"purchases_openpyxl.xlsx", "purchases_libreoffice.xlsx",
                           "purchases_gnumeric.xlsx", "purchases_libreoffice.xls"}) {
    SCOPED_TRACE(name);
    auto file = read_restricted_numbers(std::string(VT_FIXTURES_DIR) + "/" + name);
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_TRUE(file->has_phone_column);
    EXPECT_EQ(sorted(file->numeros), expected);
    ASSERT_EQ(file->no_entendidos.size(), 2u);
    EXPECT_NE(file->no_entendidos[0].find("no tiene"), std::string::npos);
    EXPECT_NE(file->no_entendidos[1].find("57+300"), std::string::npos);
  }
}

TEST(RestrictedNumbersFile, PhoneColumnChosenByHeading) {
  TempDir dir;
  const std::vector<std::vector<WriteCell>> rows = {
      {std::string("3000000111"), std::string("3000000222"), std::string("3000000333")}};
  struct Case {
    std::vector<std::string> headings;
    bool found;
    Numbers numbers;
  } cases[] = {
      {{"telefono", "Telefono", "Nombre"}, true, {"3000000222"}},
      {{"Telefono", "Teléfono", "telefono"}, true, {"3000000222"}},
      {{"teléfono", "Nombre", "telefono"}, true, {"3000000111"}},
      {{"TELEFONO", "Nombre", "Phone"}, false, {}},
      {{"Nombre", "Teléfono ", "TELÉFONO"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.headings));
    auto file = read_restricted_numbers(written(dir, c.headings, rows));
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(file->has_phone_column, c.found);
    EXPECT_EQ(sorted(file->numeros), c.numbers);
  }
}

TEST(RestrictedNumbersFile, CellsCleanedAndCollapsed) {
  TempDir dir;
  auto file = read_restricted_numbers(
      written(dir, {"Nombre", "Telefono"},
              {{std::string("a"), std::string(" 300-123-4567 ")},
               {std::string("b"), int64_t{3001234567}},
               {std::string("c")},                // empty phone cell
               {std::string("d"), 3109876543.0},  // a whole number stored as a real
               {std::string("e"), std::string("sin número")},
               {std::string("f"), std::string("+57 (320) 555-0101")}}));
  ASSERT_TRUE(file) << file.error().message;
  // Six rows give three numbers: the text " 300-123-4567 " and the integer 3001234567 clean to the
  // same digits and count once, while the empty cell and "sin número" give nothing. The leading
  // plus of the last phone is kept.
  EXPECT_EQ(sorted(file->numeros), (Numbers{"+573205550101", "3001234567", "3109876543"}));

  // A phone column without phones is not the same as no phone column: has_phone_column stays true
  // while the set is empty.
  auto empty_column = read_restricted_numbers(
      written(dir, {"Telefono", "Nombre"}, {{std::monostate{}, std::string("a")}}));
  ASSERT_TRUE(empty_column);
  EXPECT_TRUE(empty_column->has_phone_column);
  EXPECT_TRUE(empty_column->numeros.empty());
}

TEST(RestrictedNumbersFile, UnreadableAndHostileFiles) {
  TempDir dir;
  // A path with no file gives an error, not an empty set.
  EXPECT_FALSE(read_restricted_numbers(dir.file("no_existe.xlsx")));
  for (const testing::HostileCase& c : testing::hostile_corpus()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name + ".xlsx");
    testing::write_file(path, c.bytes);
    auto file = read_restricted_numbers(path);
    // An empty expected_error marks a case that must still load; the others must fail with a
    // message that contains that text.
    if (c.expected_error.empty()) {
      ASSERT_TRUE(file) << file.error().message;
      EXPECT_TRUE(file->has_phone_column);
    } else {
      ASSERT_FALSE(file);
      EXPECT_NE(file.error().message.find(c.expected_error), std::string::npos)
          << file.error().message;
    }
  }
}

TEST(RestrictedNumbersFile, LargestSheetsLoadWhole) {
  using testing::inline_cell;
  TempDir dir;
  // A cell of 32,767 characters, the most a cell may hold.
  const std::string longest(32767, '7');
  std::string sheet = "<row r=\"1\">" + inline_cell("A1", "Telefono") + "</row><row r=\"2\">" +
                      inline_cell("A2", longest) + "</row>";
  testing::write_file(dir.file("larga.xlsx"), testing::make_xlsx({.sheet_data = sheet}));
  auto one = read_restricted_numbers(dir.file("larga.xlsx"));
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_TRUE(one->numeros.empty());  // it reaches no chat: named, cut short
  ASSERT_EQ(one->no_entendidos.size(), 1u);
  EXPECT_EQ(one->no_entendidos[0], "fila 2: " + std::string(60, '7') + "…");

  // 1,000,000 numbers under the heading, one per row.
  sheet = "<row r=\"1\">" + inline_cell("A1", "Telefono") + "</row>";
  sheet.reserve(50'000'000);
  char row[96];
  for (int r = 2; r <= 1'000'001; ++r) {
    const int n = std::snprintf(row, sizeof row, "<row r=\"%d\"><c r=\"A%d\"><v>%lld</v></c></row>",
                                r, r, 3000000000LL + r);
    sheet.append(row, static_cast<size_t>(n));
  }
  // Stored rather than deflated: compressing 40 MB would cost the test more
  // than reading it. The sheet says how many rows it has, so their room is
  // faulted in by another thread as they are read.
  std::vector<testing::ZipEntry> entries = testing::xlsx_entries(
      {.sheet = std::string("<worksheet xmlns=\"") + testing::kMainNamespace +
                "\"><dimension ref=\"A1:A1000001\"/><sheetData>" + sheet +
                "</sheetData></worksheet>"});
  for (testing::ZipEntry& entry : entries) entry.stored = true;
  testing::write_file(dir.file("millon.xlsx"), testing::make_zip(entries));
  auto million = read_restricted_numbers(dir.file("millon.xlsx"));
  ASSERT_TRUE(million) << million.error().message;
  EXPECT_EQ(million->numeros.size(), 1'000'000u);
  EXPECT_TRUE(million->numeros.contains("3000000002"));
  EXPECT_TRUE(million->numeros.contains("3001000001"));
}

}  // namespace
}  // namespace vt::platform

namespace vt::platform {
namespace {

// Entries that name no chat, or perhaps the wrong one, are named in place of
// being loaded; numbers written as numbers, or in scientific notation, are
// read as the numbers they are.
TEST(RestrictedNumbersFile, EntriesReadOnlyWhereUnambiguous) {
  TempDir dir;
  auto file = read_restricted_numbers(
      written(dir, {"Telefono"},
              {{std::string("300 111 0001 / 310 222 0002")},
               {std::string("+57 300 333 0003 ext 12")},
               {std::string("3.00123E+09")},
               {std::string("3,2E+09")},
               {int64_t{3004445566}},
               {3.5},
               {std::string(" (300) 555-0101 ")},
               {std::string("+57 320 555 0102")},
               {std::string("57+3205550103")},
               {std::string("12345")},
               {std::monostate{}},
               {std::string("   ")}}));
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_FALSE(file->is_send_record);
  EXPECT_EQ(sorted(file->numeros), (Numbers{"+573205550102", "3001230000", "3004445566",
                                            "3005550101", "3200000000"}));
  EXPECT_EQ(file->no_entendidos,
            (Numbers{"fila 2: 300 111 0001 / 310 222 0002", "fila 3: +57 300 333 0003 ext 12",
                     "fila 7: 3.5", "fila 10: 57+3205550103", "fila 11: 12345"}));
}

TEST(TelefonoInequivoco, CellsAndTexts) {
  struct Case {
    const char* texto;
    std::optional<std::string> limpio;
  } cases[] = {
      {"3001234567", "3001234567"},       {"+57 300-123-4567", "+573001234567"},
      {"300.123.4567", "3001234567"},     {"3.001234567E9", "3001234567"},
      {"3E+9", "3000000000"},             {"3.0012345678E9", std::nullopt},
      {"3001234567 ", "3001234567"},      {"3001234567 y 3101234567", std::nullopt},
      {"3001234567;3101234567", std::nullopt}, {"3001234567+", std::nullopt},
      {"tel 3001234567", std::nullopt},   {"E9", std::nullopt},
      {"300123", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(telefono_inequivoco(std::string_view(c.texto)), c.limpio) << c.texto;
  }
  CellRef numero;
  numero.type = CellType::kNumber;
  numero.number = 3001234567.0;
  EXPECT_EQ(telefono_inequivoco(numero), "3001234567");
  numero.number = -3001234567.0;
  EXPECT_EQ(telefono_inequivoco(numero), std::nullopt);
  CellRef verdadero;
  verdadero.type = CellType::kBoolean;
  verdadero.number = 1;
  EXPECT_EQ(telefono_inequivoco(verdadero), std::nullopt);
}

// A send record loaded as a list keeps out every customer it says was
// reached: the messages that went out, the customers of the same chat, and
// the uncertain messages of its third sheet; the failed ones stay free.
TEST(RestrictedNumbersFile, SendRecordGivesEveryCustomerItReached) {
  TempDir dir;
  const DateTime inicio = *DateTime::from_civil(2024, 3, 5, 10, 0, 0);
  Result<RegistroEnvios> registro = RegistroEnvios::crear(dir.path().string(), inicio);
  ASSERT_TRUE(registro) << registro.error().message;
  ASSERT_TRUE(registro->anotar_enviado("3000000001", inicio));
  ASSERT_TRUE(registro->anotar_mismo_chat("+573000000001", "3000000001", inicio));
  ASSERT_TRUE(registro->anotar_enviado("3000000002", inicio));
  ASSERT_TRUE(registro->anotar_incierto("3000000002", "sin confirmar", inicio));
  ASSERT_TRUE(registro->anotar_fallido("3000000003", "no tiene WhatsApp", inicio));
  ASSERT_TRUE(registro->anotar_incierto("57+300", "sin confirmar", inicio));

  auto file = read_restricted_numbers(registro->ruta());
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_TRUE(file->is_send_record);
  EXPECT_TRUE(file->has_phone_column);
  EXPECT_EQ(sorted(file->numeros), (Numbers{"+573000000001", "3000000001", "3000000002", "57+300"}));
  EXPECT_TRUE(file->no_entendidos.empty());
}

}  // namespace
}  // namespace vt::platform
