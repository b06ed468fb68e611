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
  // Text, number and blank phone cells; "no tiene" and the empty cell give nothing.
  const Numbers expected{"+15551234567", "+573205550101", "3001234567", "3004445566",
                         "3109876543",   "3157778899",    "57+300",     "573205550101"};
  // One list is expected of all four files, so differences in how each program stores a phone, the
  // old xls format included, must be gone by the time it is cleaned.
  for (const char* name : {"purchases_openpyxl.xlsx", "purchases_libreoffice.xlsx",
                           "purchases_gnumeric.xlsx", "purchases_libreoffice.xls"}) {
    SCOPED_TRACE(name);
    auto file = read_restricted_numbers(std::string(VT_FIXTURES_DIR) + "/" + name);
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_TRUE(file->has_phone_column);
    EXPECT_EQ(sorted(file->numeros), expected);
  }
}

TEST(RestrictedNumbersFile, PhoneColumnChosenByHeading) {
  TempDir dir;
  // Each column holds a different number, so the number read tells which column was chosen.
  const std::vector<std::vector<WriteCell>> rows = {
      {std::string("111"), std::string("222"), std::string("333")}};
  struct Case {
    std::vector<std::string> headings;
    bool found;
    Numbers numbers;
  } cases[] = {
      {{"telefono", "Telefono", "Nombre"}, true, {"222"}},
      {{"Telefono", "Teléfono", "telefono"}, true, {"222"}},
      {{"teléfono", "Nombre", "telefono"}, true, {"111"}},
      {{"TELEFONO", "Nombre", "Phone"}, false, {}},
      {{"Nombre", "Teléfono ", "TELÉFONO"}, false, {}},
  };
  // The first three cases show the preference: "Teléfono" over "Telefono", and either "Telefono"
  // or "teléfono" over "telefono", wherever the column stands. Capitals throughout or a trailing
  // space make no match, and the set is then empty.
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
  // The cell holds digits only, so cleaning leaves it whole, and a cut anywhere on the way would
  // show in this comparison.
  EXPECT_EQ(sorted(one->numeros), Numbers{longest});

  // 1,000,000 numbers under the heading, one per row.
  sheet = "<row r=\"1\">" + inline_cell("A1", "Telefono") + "</row>";
  sheet.reserve(50'000'000);
  char row[96];
  for (int r = 2; r <= 1'000'001; ++r) {
    // The longest row, number 1000001, takes 60 characters and so fits the buffer with its
    // terminator; n is then the exact length to append.
    const int n = std::snprintf(row, sizeof row, "<row r=\"%d\"><c r=\"A%d\"><v>%lld</v></c></row>",
                                r, r, 3000000000LL + r);
    sheet.append(row, static_cast<size_t>(n));
  }
  // Stored rather than deflated: compressing 40 MB would cost the test more
  // than reading it.
  std::vector<testing::ZipEntry> entries = testing::xlsx_entries({.sheet_data = sheet});
  for (testing::ZipEntry& entry : entries) entry.stored = true;
  testing::write_file(dir.file("millon.xlsx"), testing::make_zip(entries));
  auto million = read_restricted_numbers(dir.file("millon.xlsx"));
  ASSERT_TRUE(million) << million.error().message;
  // The numbers all differ, so the size of the set equals the count of rows. The two looked up
  // below come from the first and last of them: 3000000000 + 2 and 3000000000 + 1000001.
  EXPECT_EQ(million->numeros.size(), 1'000'000u);
  EXPECT_TRUE(million->numeros.contains("3000000002"));
  EXPECT_TRUE(million->numeros.contains("3001000001"));
}

}  // namespace
}  // namespace vt::platform
