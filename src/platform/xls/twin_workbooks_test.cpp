// Workbooks saved by LibreOffice and by gnumeric in both forms, .xls and
// .xlsx, from one source (src/platform/testdata/README.md): the .xls reader
// must read each .xls exactly as the xlsx reader reads its twin.
#include <gtest/gtest.h>

#include "platform/restricted_numbers_file.h"
#include "platform/testing/captured_sheet.h"

namespace vt::platform {
namespace {

const std::string kTwinsDir = VT_TESTDATA_DIR;

void expect_same_sheet(const testing::CapturedSheet& xls, const testing::CapturedSheet& xlsx) {
  EXPECT_EQ(xls.headings, xlsx.headings);
  ASSERT_EQ(xls.rows.size(), xlsx.rows.size());
  for (size_t row = 0; row < xls.rows.size(); ++row) {
    for (size_t column = 0; column < xls.headings.size(); ++column) {
      EXPECT_EQ(xls.type(row, column), xlsx.type(row, column)) << "row " << row + 2 << " column " << column + 1;
      EXPECT_EQ(xls.text(row, column), xlsx.text(row, column)) << "row " << row + 2 << " column " << column + 1;
      const testing::CapturedCell& a = xls.rows[row][column];
      const testing::CapturedCell& b = xlsx.rows[row][column];
      EXPECT_EQ(a.number, b.number) << "row " << row + 2 << " column " << column + 1;
      EXPECT_EQ(a.date_time, b.date_time) << "row " << row + 2 << " column " << column + 1;
    }
  }
}

TEST(TwinWorkbooks, EachXlsReadsAsItsXlsxTwin) {
  for (const char* name : {"libreoffice_twins", "gnumeric_twins", "libreoffice_twins_1904",
                           "gnumeric_twins_1904"}) {
    SCOPED_TRACE(name);
    Result<testing::CapturedSheet> xls = testing::read_captured_file(kTwinsDir + "/" + name + ".xls");
    Result<testing::CapturedSheet> xlsx = testing::read_captured_file(kTwinsDir + "/" + name + ".xlsx");
    ASSERT_TRUE(xls) << xls.error().message;
    ASSERT_TRUE(xlsx) << xlsx.error().message;
    expect_same_sheet(*xls, *xlsx);
  }
}

// What the twins hold, so that the comparison above cannot pass on two
// readers that agree on something wrong.
TEST(TwinWorkbooks, FormulasDatesAndTextsAsWritten) {
  for (const char* name : {"libreoffice_twins.xls", "gnumeric_twins.xls"}) {
    SCOPED_TRACE(name);
    Result<testing::CapturedSheet> sheet = testing::read_captured_file(kTwinsDir + "/" + name);
    ASSERT_TRUE(sheet) << sheet.error().message;
    EXPECT_EQ(sheet->headings, (std::vector<std::string>{"Nombre", "Apellido", "Telefono", "Correo",
                                                         "UltimaCompra", "Nota", "Valor"}));
    ASSERT_EQ(sheet->rows.size(), 247u);
    EXPECT_EQ(sheet->text(0, 2), "3128807290");  // =3128807289+1
    EXPECT_EQ(sheet->type(0, 2), CellType::kNumber);
    EXPECT_EQ(sheet->text(1, 2), "3130792440");  // ="313"&"0792440"
    EXPECT_EQ(sheet->type(1, 2), CellType::kText);
    EXPECT_EQ(sheet->text(0, 4), "2024-03-05 00:00:00");
    EXPECT_EQ(sheet->text(1, 4), "2024-04-05 14:30:00");
    EXPECT_EQ(sheet->text(2, 4), "2024-01-15 00:00:00");  // =DATE(2024;1;15)
    EXPECT_EQ(sheet->text(1, 5), "Fiesta 🎉");
    EXPECT_EQ(sheet->text(0, 5), "€ 12,50 — ok");
    EXPECT_EQ(sheet->text(2, 5), "True");  // =1>0
    EXPECT_EQ(sheet->text(2, 6), "#DIV/0!");
    EXPECT_EQ(sheet->type(3, 0), CellType::kEmpty);  // the empty row
    EXPECT_EQ(sheet->type(4, 5), CellType::kEmpty);  // =""
    EXPECT_EQ(sheet->text(6, 1), "Ωμέγα");
    EXPECT_EQ(sheet->text(6, 0).size(), std::string("Señora Ángela Núñez ").size() * 16);
    EXPECT_EQ(sheet->text(246, 0), "Cliente 240 Ñandú");
  }
}

TEST(TwinWorkbooks, RestrictedListsWithFormulaPhonesGiveTheirResults) {
  for (const char* name : {"libreoffice_twins.xls", "gnumeric_twins.xls"}) {
    SCOPED_TRACE(name);
    Result<RestrictedNumbersFile> list = read_restricted_numbers(kTwinsDir + "/" + name);
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_TRUE(list->numeros.contains("3128807290"));
    EXPECT_TRUE(list->numeros.contains("3130792440"));
    EXPECT_TRUE(list->numeros.contains("3005550101"));
    EXPECT_EQ(list->numeros.size(), 246u);  // every row but the empty one
  }
}

}  // namespace
}  // namespace vt::platform
