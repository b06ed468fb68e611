// Rows read whole by the sheet handler must give exactly what the scanner
// gives reading them element by element: the same rows, the same failures at
// the same places. Fed one byte at a time, no row is ever whole in a piece,
// so the scanner reads everything itself.
#include "platform/xlsx/sheet_part.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/testing/sheet_outcome.h"
#include "platform/testing/zip_builder.h"
#include "platform/xlsx/cell_values.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform::xlsx {
namespace {

using testing::read_sheet;
using testing::SheetOutcome;

// Styles 0 (general) and 1 (a date); read from a styles part, as the reader does.
CellStyles two_styles() {
  const std::string bytes = testing::make_xlsx(
      {.sheet_data = "", .styles = testing::styles_xml({0, 14})});
  Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
  EXPECT_TRUE(archive.ok());
  Result<CellStyles> styles = CellStyles::read(*archive, *archive->find("xl/styles.xml"));
  EXPECT_TRUE(styles.ok());
  return *styles;
}

// One cell in any of the forms writers use, some of which the handler reads
// whole and some it leaves to the scanner; now and then a broken one.
std::string random_cell(std::mt19937& rng, int row, int& column, bool broken) {
  const std::string ref = std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
  column += 1 + (rng() % 5 == 0);
  const std::string r = rng() % 6 == 0 ? "" : " r=\"" + ref + "\"";
  switch (broken ? 100 + rng() % 16 : rng() % 29) {
    case 0: return "<c" + r + " t=\"s\"><v>" + std::to_string(rng() % 4) + "</v></c>";
    case 1: return "<c" + r + "><v>" + std::to_string(rng() % 100000) + "</v></c>";
    case 2: return "<c" + r + " s=\"1\"><v>45387.604166666664</v></c>";
    case 3: return "<c" + r + " t=\"inlineStr\"><is><t>en l\xC3\xADnea</t></is></c>";
    case 4: return "<c" + r + " t=\"inlineStr\"><is><t xml:space=\"preserve\"> a </t></is></c>";
    case 5: return "<c" + r + " t=\"b\"><v>1</v></c>";
    case 6: return "<c" + r + " t=\"e\"><v>#N/A</v></c>";
    case 7: return "<c" + r + " t=\"str\"><f>A1</f><v>x</v></c>";
    case 8: return "<c" + r + " s=\"1\"/>";
    case 9: return "<c" + r + "></c>";
    case 10: return "<c" + r + " t=\"s\" ><v> 2 </v></c>";
    case 11: return "<c" + r + " t=\"inlineStr\"><is><t>A &amp; B</t></is></c>";
    case 12: return "<c" + r + " t=\"d\"><v>2024-03-05T14:30:00</v></c>";
    case 13: return "<c" + r + ">\n<v>7</v></c>";
    case 14: return "<c" + r + " t='s'><v>1</v></c>";
    case 15: return "<c" + r + " t=\"str\"><f>A1&amp;B1&C</f><v>ab</v></c>";
    case 16: return "<c" + r + "><f t=\"shared\" ref=\"B2:B9\" si=\"0\"/><v>3</v></c>";
    case 17: return "<c" + r + "><f>SUM(A1:A2)</f></c>";
    case 18: return "<c" + r + "><f><!-- n --></f><v>1</v></c>";
    case 19: return "<c t=\"s\"" + r + " s=\"1\"><v>3</v></c>";  // type, then reference
    case 20: return "<c" + r + "  x=\"1\"   t=\"s\" cm=\"1\" ><v>1</v></c>";
    case 21: return "<c" + r + " t=\"n\" t=\"s\"><v>0</v></c>";  // written twice: the last holds
    case 22: return "<c" + r + " t=\"s\"><v></v></c>";
    case 23: return "<c" + r + " s=\"1\" s=\"0\"><v>45000</v></c>";
    case 24: return "<c" + r + " t=\"s\"/>";
    case 25: return "<c" + r + " t=\"s\"><v>2</v></c>";  // an empty shared text
    case 26: return "<c" + r + " t=\"n\"><v>-1.5</v></c>";
    case 27: return "<c" + r + " s=\"00000000001\"><v>45000</v></c>";  // more digits than usual
    case 28: return "<c" + r + " s=\"1\" t=\"s\"><v>1</v></c>";
    case 100: return "<c" + r + " t=\"s\"><v>9</v></c>";  // shared index out of range
    case 101: return "<c r=\"1A\"><v>1</v></c>";           // not a reference
    case 102: return "<c" + r + " s=\"7\"><v>1</v></c>";   // style out of range
    case 103: return "<c" + r + "><v>uno</v></c>";         // not a number
    case 104: return "<c" + r + "><f>A1</v></c>";          // tags that do not match
    case 105: return "<c" + r + "><f>1</f><v>x</v></c>";   // a formula's value not a number
    case 106: return "<c s=\"x\" r=\"1A\"><v>1</v></c>";   // both bad: the style read first
    case 107: return "<c r=\"1A\" s=\"x\"><v>1</v></c>";   // both bad: the reference read first
    case 108: return "<c r=\"XFE" + std::to_string(row) + "\"><v>1</v></c>";  // beyond XFD
    case 109: return "<c" + r + " s=\"1\" s=\"7\"><v>1</v></c>";  // the later style out of range
    case 110: return "<c" + r + " s=\"x\" s=\"1\"><v>1</v></c>";  // the earlier style not one
    case 111: return "<c r=\"b" + std::to_string(row) + "\"><v>1</v></c>";  // not a reference
    case 112: return "<c r=\"B\"><v>1</v></c>";                                // nor this
    case 113: return "<c r=\"ABCD" + std::to_string(row) + "\"><v>1</v></c>";  // beyond XFD
    case 114: return "<c" + r + "><v>1&amp;</v></c>";                          // not a number
    default: return "<c" + r + " t=\"b\"><v>2</v></c>";    // not a boolean
  }
}

std::string random_sheet(std::mt19937& rng, bool broken) {
  std::string xml = std::string("<worksheet xmlns=\"") + testing::kMainNamespace +
                    "\"><sheetData>";
  const int rows = 40;
  const int broken_row = broken ? 2 + static_cast<int>(rng() % (rows - 2)) : -1;
  for (int row = 1; row <= rows; ++row) {
    if (row > 1 && rng() % 9 == 0) continue;  // a gap
    std::string attrs = rng() % 7 == 0 ? "" : " r=\"" + std::to_string(row) + "\"";
    if (rng() % 17 == 0) attrs += " r=\"" + std::to_string(row) + "\"";  // written twice
    if (rng() % 3 == 0) attrs += " spans=\"1:9\" x14ac:dyDescent=\"0.25\"";
    if (rng() % 11 == 0) {
      xml += "<row" + attrs + "/>";
      continue;
    }
    xml += "<row" + attrs + ">";
    int column = 0;
    const int cells = static_cast<int>(rng() % 8);
    // The broken cell anywhere in its row: usual cells may follow it.
    const int broken_cell = row == broken_row && cells > 0 ? static_cast<int>(rng() % cells) : -1;
    for (int c = 0; c < cells; ++c) xml += random_cell(rng, row, column, c == broken_cell);
    xml += rng() % 13 == 0 ? "</row >" : "</row>";
  }
  xml += "</sheetData></worksheet>";
  // Now and then the whole sheet indented, as some writers write it: blanks
  // between all tags.
  if (rng() % 4 == 0) {
    for (size_t at = 0; (at = xml.find("><", at)) != std::string::npos; at += 3) {
      xml.replace(at, 2, rng() % 2 ? ">\n  <" : ">\r\n\t<");
    }
  }
  return xml;
}

TEST(SheetHandler, RowsReadWholeGiveWhatTheScannerGives) {
  SharedStrings strings;
  for (const char* s : {"Nombre", "Ana", "", "3001234567"}) strings.add(s);
  const CellStyles styles = two_styles();
  std::mt19937 rng(17);
  size_t failures = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string xml = random_sheet(rng, round % 3 == 2);
    const SheetOutcome whole = read_sheet(xml, xml.size(), strings, styles);
    for (size_t piece : {size_t{1}, size_t{61}}) {
      const SheetOutcome split = read_sheet(xml, piece, strings, styles);
      ASSERT_EQ(whole.ok, split.ok) << xml;
      EXPECT_EQ(whole.reason, split.reason) << xml;
      EXPECT_EQ(whole.offset, split.offset) << xml;
      ASSERT_EQ(whole.rows, split.rows) << xml;
    }
    failures += !whole.ok;
  }
  EXPECT_GT(failures, 30u);  // the broken sheets did fail
}

// A value past the longest raw text a cell may take fails whether the row is
// read whole or element by element (where the failure lands depends on how
// the text came in pieces, so only the reason is compared).
TEST(SheetHandler, ValueTooLongFailsReadWholeOrInPieces) {
  SharedStrings strings;
  const CellStyles styles = two_styles();
  for (const char* type : {"str", "n", "s"}) {
    const std::string xml = std::string("<worksheet xmlns=\"") + testing::kMainNamespace +
                            "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"" + type + "\"><v>" +
                            std::string(kMaxRawCellBytes + 1, '7') + "</v></c></row></sheetData></worksheet>";
    for (size_t piece : {xml.size(), size_t{4096}}) {
      const SheetOutcome out = read_sheet(xml, piece, strings, styles);
      EXPECT_FALSE(out.ok) << type << " " << piece;
      EXPECT_EQ(out.reason, "texto de celda de más de 32.767 caracteres") << type << " " << piece;
    }
  }
}

}  // namespace
}  // namespace vt::platform::xlsx
