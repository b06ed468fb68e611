// The .xls reader on workbook streams built record by record: every kind of
// cell record, texts continued over records, and the date systems.
#include <gtest/gtest.h>

#include "platform/testing/biff_builder.h"
#include "platform/testing/captured_sheet.h"
#include "platform/xls_reader.h"

namespace vt::platform {
namespace {

namespace b = testing::biff;

Result<testing::CapturedSheet> read_biff_captured(const std::string& stream) {
  testing::CapturedSheet sheet;
  Status read = read_biff_first_sheet(stream, testing::capture_into(sheet));
  if (!read) return read.error();
  return sheet;
}

// XF 16 shows dates by the built-in format 14, XF 17 by a custom date-time
// code, XF 18 by a custom number code.
std::string dated_globals(std::string_view shared_strings) {
  return b::format(164, "dd/mm/yyyy hh:mm") + b::format(165, "0.00\"d\"") +
         b::standard_xfs({14, 164, 165}) + b::record(0x00FC, shared_strings);
}

TEST(XlsCells, EveryKindOfCellRecord) {
  const std::string strings = b::sst_head(3) + b::text8("Clave") + b::text8("Valor") + b::text8("Ana");
  struct Case {
    std::string records;  // of row `row`, column B (1)
    CellType type;
    const char* text;
  };
  const uint32_t minus_three = static_cast<uint32_t>(-3) << 2 | 2;
  const Case cases[] = {
      {b::label(0, 1, b::text16(u"Gómez €")), CellType::kText, "Gómez €"},
      {b::label_sst(0, 1, 2), CellType::kText, "Ana"},
      {b::number(0, 1, 3001234567.0), CellType::kNumber, "3001234567"},
      {b::rk(0, 1, 12345u << 2 | 2), CellType::kNumber, "12345"},
      {b::rk(0, 1, 1250u << 2 | 3), CellType::kNumber, "12.5"},  // hundredths
      {b::rk(0, 1, 0x3FE00000), CellType::kNumber, "0.5"},        // the high bits of a double
      {b::rk(0, 1, minus_three), CellType::kNumber, "-3"},
      {b::record(0x00BD, b::le16(0) + b::le16(1) + b::le16(15) + b::le32(7u << 2 | 2) +
                             b::le16(15) + b::le32(8u << 2 | 2) + b::le16(2)),
       CellType::kNumber, "7"},  // MULRK over B and C
      {b::boolerr(0, 1, 1, false), CellType::kBoolean, "True"},
      {b::boolerr(0, 1, 0x2A, true), CellType::kText, "#N/A"},
      {b::blank(0, 1) + b::record(0x00BE, b::le16(0) + b::le16(1) + b::le16(15) + b::le16(15) + b::le16(2)),
       CellType::kEmpty, ""},
      {b::formula(0, 1, b::number_result(3128807290.0)), CellType::kNumber, "3128807290"},
      {b::formula(0, 1, b::special_result(0)) + b::string_result(b::text8("3130792440")),
       CellType::kText, "3130792440"},
      {b::formula(0, 1, b::special_result(1, 1)), CellType::kBoolean, "True"},
      {b::formula(0, 1, b::special_result(2, 0x07)), CellType::kText, "#DIV/0!"},
      {b::formula(0, 1, b::special_result(3)), CellType::kEmpty, ""},
      {b::number(0, 1, 45292, 16), CellType::kDateTime, "2024-01-01 00:00:00"},
      {b::number(0, 1, 45387.604166666664, 17), CellType::kDateTime, "2024-04-05 14:30:00"},
      {b::number(0, 1, 45292, 18), CellType::kNumber, "45292"},
      {b::formula(0, 1, b::number_result(45306), 16), CellType::kDateTime, "2024-01-15 00:00:00"},
      {b::rk(0, 1, 45292u << 2 | 2, 16), CellType::kDateTime, "2024-01-01 00:00:00"},
      {b::number(0, 1, 2958466, 16), CellType::kNumber, "2958466"},  // past 9999: stays a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The case's records are written for row 0 and moved to row 1.
    std::string records = c.records;
    for (size_t at = 0; at + 4 <= records.size();) {
      const size_t length = static_cast<uint8_t>(records[at + 2]) | static_cast<uint8_t>(records[at + 3]) << 8;
      if (records[at] != '\x07' && records[at] != '\x3C') records[at + 4] = 1;  // not STRING/CONTINUE
      at += 4 + length;
    }
    const std::string sheet = b::label_sst(0, 0, 0) + b::label_sst(0, 1, 1) + b::label_sst(1, 0, 0) +
                              records +
                              b::bof(0x0020) + b::label_sst(0, 0, 2) + b::eof();  // an embedded chart
    Result<testing::CapturedSheet> read = read_biff_captured(b::workbook(dated_globals(strings), sheet));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->headings, (std::vector<std::string>{"Clave", "Valor"}));
    ASSERT_EQ(read->rows.size(), 1u);
    EXPECT_EQ(read->type(0, 1), c.type);
    EXPECT_EQ(read->text(0, 1), c.text);
  }
}

TEST(XlsCells, DatesOfThe1904System) {
  const std::string globals = b::record(0x0022, b::le16(1)) + dated_globals(b::sst_head(1) + b::text8("Fecha"));
  const std::string sheet = b::label_sst(0, 0, 0) + b::number(1, 0, 0, 16) + b::number(2, 0, 1.25, 17) +
                            b::number(3, 0, 2957003, 16) + b::number(4, 0, 2958465, 16);
  Result<testing::CapturedSheet> read = read_biff_captured(b::workbook(globals, sheet));
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->rows.size(), 4u);
  EXPECT_EQ(read->text(0, 0), "1904-01-01 00:00:00");
  EXPECT_EQ(read->text(1, 0), "1904-01-02 06:00:00");
  EXPECT_EQ(read->text(2, 0), "9999-12-31 00:00:00");
  EXPECT_EQ(read->type(3, 0), CellType::kNumber);  // 10004-01-01 is no date
}

// Shared strings run over CONTINUE records: inside a text's characters the
// next record starts with the option byte again (here switching from one
// byte per character to two); inside rich-text runs and extensions, and
// between texts, it does not.
TEST(XlsCells, TextsContinuedOverRecords) {
  const std::string sst = b::record(0x00FC, b::sst_head(4) + b::text8("Nombre") + b::le16(10) + '\0' + "Tel\xE9") +
                          b::continued('\x01' + b::chars16(u"fono \u260E") +
                                       b::le16(3) + '\x08' + b::le16(2) + "Ana" + std::string("\x01\x00\x02\x00\x02", 5)) +
                          b::continued(std::string("\x00\x03\x00", 3)) +
                          b::continued(b::le16(4) + '\x04' + b::le32(4) + "Luis" + "xxxx");
  const std::string globals = b::standard_xfs() + sst;
  const std::string sheet = b::label_sst(0, 0, 0) + b::label_sst(0, 1, 1) + b::label_sst(1, 0, 2) +
                            b::label_sst(1, 1, 3) + b::formula(2, 0, b::special_result(0)) +
                            b::string_result(b::le16(6) + '\0' + "abc") + b::continued('\x01' + b::chars16(u"d\u00E9f"));
  testing::CapturedSheet sheet_read;
  SharedTextBlock shared;
  SheetCallbacks callbacks = testing::capture_into(sheet_read);
  std::vector<std::string_view> kept;
  callbacks.on_shared_texts = [&](SharedTextBlock texts) { shared = std::move(texts); };
  auto capture_row = callbacks.on_row;
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    kept.push_back(cells[0].text);
    capture_row(cells);
  };
  Status read = read_biff_first_sheet(b::workbook(globals, sheet), callbacks);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(sheet_read.headings, (std::vector<std::string>{"Nombre", "Teléfono ☎"}));
  ASSERT_EQ(sheet_read.rows.size(), 2u);
  EXPECT_EQ(sheet_read.text(0, 0), "Ana");
  EXPECT_EQ(sheet_read.text(0, 1), "Luis");
  EXPECT_EQ(sheet_read.text(1, 0), "abcdéf");
  // Texts of the shared table may be kept beyond the row.
  EXPECT_TRUE(shared.holds(kept[0]));
  EXPECT_EQ(kept[0], "Ana");
}

}  // namespace
}  // namespace vt::platform
