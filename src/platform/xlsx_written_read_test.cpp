// Reading workbooks that libxlsxwriter writes: shared strings in its normal
// mode, inline strings in its constant-memory mode, and both date systems.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "platform/testing/captured_sheet.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/zip_builder.h"
#include "platform/workbook.h"

namespace vt::platform {
namespace {

using testing::CapturedSheet;

// A purchase sheet: accented and missing headings, a sixth column, sparse
// rows, text and number phones, date cells with and without a time, text
// dates, booleans. In the 1904 system the date serials are written as such.
std::string write_purchases(const testing::TempDir& dir, bool constant_memory, bool date1904) {
  // The name depends on the string mode alone, so the 1904 pass overwrites the file of the 1900
  // pass. That does no harm, because the function returns the bytes and not the path.
  const std::string path = dir.file(constant_memory ? "inline.xlsx" : "shared.xlsx");
  lxw_workbook_options options = {};
  // In constant-memory mode libxlsxwriter flushes a row once a later one is started, so the cells
  // below must be written in ascending row order. Within a row the column order is free.
  options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Compras");
  workbook_add_worksheet(workbook, "Notas");
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "dd/mm/yyyy hh:mm");
  // Subtracting the offset keeps the calendar date the same in both systems: 45387.604… becomes
  // 43925.604… under 1904, and both mean 5 April 2024 at 14:30. The test can therefore expect one
  // table for both.
  const double offset = date1904 ? 1462 : 0;  // 1900 serial minus 1904 serial

  const char* headings[] = {"Nombre",       "Apellido", "Teléfono", "Correo",
                            "UltimaCompra", nullptr,    "Ciudad"};
  for (int c = 0; c < 7; ++c) {
    // The null entry leaves F1 without any cell, which the reader must report as an empty heading
    // between "UltimaCompra" and "Ciudad".
    if (headings[c])
      worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headings[c], nullptr);
  }
  worksheet_write_string(sheet, 1, 0, "Ana", nullptr);
  worksheet_write_string(sheet, 1, 1, "Gómez", nullptr);
  worksheet_write_string(sheet, 1, 2, "300 123 4567", nullptr);
  // Written as a string, so it must come back as the text "=1+1" and not as a formula or its
  // result.
  worksheet_write_string(sheet, 1, 3, "=1+1", nullptr);
  worksheet_write_number(sheet, 1, 4, 45387.604166666664 - offset, date);
  worksheet_write_string(sheet, 1, 6, "Bogotá", nullptr);
  // Row 3 (index 2) left out entirely; row 4 has a gap in the middle.
  worksheet_write_string(sheet, 3, 0, "Luis", nullptr);
  // A phone stored as a number, too large for 32 bits; it must read back as plain digits, without
  // an exponent or a decimal part.
  worksheet_write_number(sheet, 3, 2, 3109876543, nullptr);
  worksheet_write_string(sheet, 3, 4, "05/03/2024", nullptr);
  // Column 5 is the one with no heading. It lies before the last heading, so its value is still
  // delivered.
  worksheet_write_boolean(sheet, 3, 5, 1, nullptr);
  // Column 7 lies past the last heading, "Ciudad" in column 6, so this text must not appear in the
  // rows read.
  worksheet_write_string(sheet, 3, 7, "más allá", nullptr);
  worksheet_write_number(sheet, 4, 4, 45292 - offset, date);
  worksheet_write_number(sheet, 4, 2, 0.5, nullptr);
  // Closing is what writes the file to disk, and it frees the workbook too, so the file can be
  // read only after this call.
  EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
  if (!date1904) return testing::read_file(path);

  // libxlsxwriter does not write the 1904 flag; the workbook part is patched.
  std::vector<testing::ZipEntry> entries = testing::read_zip(testing::read_file(path));
  for (testing::ZipEntry& entry : entries) {
    if (entry.name != "xl/workbook.xml") continue;
    // "<workbookPr" is 11 characters long, so inserting at `at + 11` puts the new attribute right
    // after the element's name and before those already there.
    const size_t at = entry.content.find("<workbookPr");
    EXPECT_NE(at, std::string::npos);
    entry.content.insert(at + 11, " date1904=\"1\"");
  }
  return testing::make_zip(entries);
}

TEST(WorkbooksFromLibxlsxwriter, ReadInBothStringModesAndDateSystems) {
  testing::TempDir dir;
  for (bool constant_memory : {false, true}) {
    for (bool date1904 : {false, true}) {
      SCOPED_TRACE(std::string(constant_memory ? "inline" : "shared") +
                   (date1904 ? " 1904" : " 1900"));
      const std::string bytes = write_purchases(dir, constant_memory, date1904);
      // Confirms that the two modes really produce different files; if both stored their strings
      // alike, half of the passes would repeat the other half.
      const bool has_shared_strings = !testing::zip_entry(bytes, "xl/sharedStrings.xml").empty();
      EXPECT_EQ(has_shared_strings, !constant_memory);
      Result<CapturedSheet> sheet = testing::read_captured(bytes);
      ASSERT_TRUE(sheet) << sheet.error().message;
      EXPECT_EQ(sheet->headings,
                (std::vector<std::string>{"Nombre", "Apellido", "Teléfono", "Correo",
                                          "UltimaCompra", "", "Ciudad"}));
      ASSERT_EQ(sheet->rows.size(), 4u);
      // One table serves the four combinations. Its second row is the one left out of the file,
      // filled in as seven empty texts, and no row has an eighth column.
      const std::vector<std::vector<std::string>> texts = {
          {"Ana", "Gómez", "300 123 4567", "=1+1", "2024-04-05 14:30:00", "", "Bogotá"},
          {"", "", "", "", "", "", ""},
          {"Luis", "", "3109876543", "", "05/03/2024", "True", ""},
          {"", "", "0.5", "", "2024-01-01 00:00:00", "", ""},
      };
      for (size_t r = 0; r < texts.size(); ++r) {
        for (size_t c = 0; c < texts[r].size(); ++c) {
          EXPECT_EQ(sheet->text(r, c), texts[r][c]) << "row " << r << " column " << c;
        }
      }
      EXPECT_EQ(sheet->type(0, 3), CellType::kText);
      EXPECT_EQ(sheet->type(0, 4), CellType::kDateTime);
      EXPECT_EQ(sheet->type(2, 2), CellType::kNumber);
      EXPECT_EQ(sheet->type(2, 4), CellType::kText);
      EXPECT_EQ(sheet->type(2, 5), CellType::kBoolean);
    }
  }
}

TEST(WorkbooksFromLibxlsxwriter, SheetsReadByNameInOneOpening) {
  testing::TempDir dir;
  const std::string path = dir.file("hojas.xlsx");
  // The time of day matters: it goes into the file as a fraction of a day and has to come back
  // equal to this value.
  const DateTime hora = *DateTime::from_civil(2024, 3, 5, 9, 30, 0);
  ASSERT_TRUE(write_workbook(path, {{"Uno", {"Telefono", "Hora"}, {{std::string("300"), hora}}},
                                    {"Dos", {"Telefono"}, {{std::string("310")}}},
                                    {"Tres", {"Telefono"}, {{std::string("320")}}}})
                  .ok());
  CapturedSheet uno, tres;
  // The sheets are asked for in another order than the file's, "Dos" is not asked for, and "Falta"
  // does not exist. "Falta" shares its capture with "Tres", so anything wrongly delivered for it
  // would show up there.
  std::vector<NamedSheet> sheets = {{"Tres", testing::capture_into(tres)},
                                    {"Falta", testing::capture_into(tres)},
                                    {"Uno", testing::capture_into(uno)}};
  // A sheet whose callbacks stop it leaves the others to be read whole.
  sheets[0].callbacks.on_headings = [&tres](const std::vector<std::string>& headings) {
    // This callback replaces the one set by `capture_into`, so it has to store the headings itself
    // before it stops the sheet.
    tres.headings = headings;
    return false;
  };
  // A sheet that is not in the workbook is no error: the call succeeds and `found` tells which
  // ones were there.
  ASSERT_TRUE(read_named_sheets(path, sheets).ok());
  EXPECT_TRUE(sheets[0].found);
  EXPECT_FALSE(sheets[1].found);
  EXPECT_TRUE(sheets[2].found);
  EXPECT_EQ(tres.headings, std::vector<std::string>{"Telefono"});
  // "Tres" has one row, with "320"; it is missing here because its headings callback returned
  // false.
  EXPECT_TRUE(tres.rows.empty());
  ASSERT_EQ(uno.rows.size(), 1u);
  EXPECT_EQ(uno.text(0, 0), "300");
  EXPECT_EQ(uno.type(0, 1), CellType::kDateTime);
  EXPECT_EQ(uno.rows[0][1].date_time, hora);

  std::vector<NamedSheet> none = {{"Falta", testing::capture_into(uno)}};
  EXPECT_TRUE(read_named_sheets(path, none).ok());
  EXPECT_FALSE(none[0].found);
  // Only the xlsx form.
  EXPECT_FALSE(
      read_named_sheets(std::string(VT_FIXTURES_DIR) + "/purchases_libreoffice.xls", none).ok());
  // A missing file makes the call fail, unlike a missing sheet.
  EXPECT_FALSE(read_named_sheets(dir.file("no_existe.xlsx"), none).ok());
}

}  // namespace
}  // namespace vt::platform
