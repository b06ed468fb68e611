// Reading xlsx workbooks whose XML the tests write themselves, to reach every
// form a writer may use.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/parallel.h"
#include "platform/testing/captured_sheet.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/zip_builder.h"

namespace vt::platform {
namespace {

using testing::CapturedSheet;
using testing::inline_cell;
using testing::make_xlsx;
using testing::read_captured;
using testing::XlsxParts;

// Writes a cell that holds an index into the shared string table, counted from 0, instead of its
// text. `shared("B2", 3)` gives `<c r="B2" t="s"><v>3</v></c>`, so the test must also pass a
// `shared_strings` part with at least four entries.
std::string shared(const std::string& ref, int index) {
  return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}
// `value` goes into the XML as given, not through a double, so a test controls the exact digits
// the reader meets. `style` is a position in the list given to `styles_xml`, not a number format
// id.
std::string number(const std::string& ref, const std::string& value, int style = 0) {
  return "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + value + "</v></c>";
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function.
// After a failed read the caller goes on with an empty sheet, which is why tests check
// `rows.size()` with ASSERT before they index a row.
CapturedSheet read_ok(const XlsxParts& parts) {
  Result<CapturedSheet> sheet = read_captured(make_xlsx(parts));
  EXPECT_TRUE(sheet) << sheet.error().message;
  return sheet ? *sheet : CapturedSheet{};
}

// Runs `work` with this thread (and the pooled threads it starts) on one
// processor: the pool's helpers then have but one, and the reading inflates
// on the caller's thread.
template <class Work>
void on_one_processor(Work work) {
  cpu_set_t before, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ASSERT_EQ(helper_processors(), 1);
  work();
  sched_setaffinity(0, sizeof before, &before);
}

// `row` counts data rows from 0, after the headings. `at` throws on a missing row, which gtest
// reports as a failure of the test instead of reading out of bounds.
std::vector<std::string> row_texts(const CapturedSheet& sheet, size_t row) {
  std::vector<std::string> texts;
  for (const auto& cell : sheet.rows.at(row)) texts.push_back(cell.text);
  return texts;
}

TEST(XlsxReader, SharedAndInlineStringsGiveTheSameTable) {
  // Indexes 0 to 3 run through the table in order, so B2 resolves to "300 123", the same text the
  // inline variant spells out in its cell.
  const XlsxParts with_shared{
      .sheet_data = "<row r=\"1\">" + shared("A1", 0) + shared("B1", 1) +
                    "</row>"
                    "<row r=\"2\">" +
                    shared("A2", 2) + shared("B2", 3) + "</row>",
      .shared_strings = testing::shared_strings_xml({"Nombre", "Teléfono", "Ana", "300 123"})};
  const XlsxParts with_inline{.sheet_data = "<row r=\"1\">" + inline_cell("A1", "Nombre") +
                                            inline_cell("B1", "Teléfono") + "</row><row r=\"2\">" +
                                            inline_cell("A2", "Ana") +
                                            inline_cell("B2", "300 123") + "</row>"};
  for (const XlsxParts& parts : {with_shared, with_inline}) {
    CapturedSheet sheet = read_ok(parts);
    EXPECT_EQ(sheet.headings, (std::vector<std::string>{"Nombre", "Teléfono"}));
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(row_texts(sheet, 0), (std::vector<std::string>{"Ana", "300 123"}));
    // "300 123" must stay text in both forms: a phone number stored as a string is not turned into
    // a number.
    EXPECT_EQ(sheet.type(0, 1), CellType::kText);
  }
}

TEST(XlsxReader, ReadsTheFirstSheetOfTheWorkbookNotTheFirstFile) {
  // The builder stores "Compras" as sheet2.xml and "Notas" as sheet1.xml.
  CapturedSheet sheet =
      read_ok({.sheet_data = "<row r=\"1\">" + inline_cell("A1", "Compras") + "</row>"});
  // Going by part names, sheet1.xml would come first and its sheet is "Notas"; the heading
  // "Compras" shows that the workbook's own order decides.
  EXPECT_EQ(sheet.headings, std::vector<std::string>{"Compras"});
}

TEST(XlsxReader, TextFormsAreDecoded) {
  // Entry 1 joins its runs "Mar", "ía " and "José" into "María José" and leaves out the phonetic
  // text in `rPh`. In entry 2, `_x000D__x000A_` becomes CR LF and the surrogate pair D83D DE00
  // becomes one four-byte UTF-8 character. `_x005F_` is an escaped underscore, so what follows it
  // stays as the literal `_x0041_` and is not decoded again to "A".
  const std::string strings =
      "<sst xmlns=\"" + std::string(testing::kMainNamespace) +
      "\">"
      "<si><t>H</t></si>"
      "<si><r><t>Mar</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ía </t></r>"
      "<r><t>José</t></r><rPh sb=\"0\" eb=\"1\"><t>まりあ</t></rPh></si>"
      "<si><t>línea_x000D__x000A_dos _xD83D__xDE00_ _x005F_x0041_</t></si>"
      "</sst>";
  // `inline_cell` puts its text into the XML unescaped, so C2 tests the named, decimal and
  // hexadecimal entities. D2 keeps its markup characters because of the CDATA section, E2 yields
  // the stored result and not the formula, and J2 declares an inline string but has none.
  const std::string row =
      "<row r=\"2\">" + shared("A2", 1) + shared("B2", 2) +
      inline_cell("C2", "a &amp; b &lt;c&gt; &#233;&#xE9; &quot;q&apos;") +
      "<c r=\"D2\" t=\"inlineStr\"><is><t><![CDATA[x & <y>]]></t></is></c>"
      "<c r=\"E2\" t=\"str\"><f>UPPER(A1)</f><v>FÓRMULA</v></c>"
      "<c r=\"F2\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"G2\" t=\"b\"><v>1</v></c><c r=\"H2\" t=\"b\"><v>0</v></c>"
      "<c r=\"I2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  Luis </t></is></c>"
      "<c r=\"J2\" t=\"inlineStr\"></c>" +
      shared("K2", 0) + "</row>";
  // Eleven headings, A to K, make the table wide enough for the row under test; cells past the
  // last heading would be dropped.
  std::string headings = "<row r=\"1\">";
  for (char c = 'A'; c <= 'K'; ++c)
    headings += inline_cell(std::string(1, c) + "1", std::string(1, c));
  headings += "</row>";
  CapturedSheet sheet = read_ok({.sheet_data = headings + row, .shared_strings = strings});
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(row_texts(sheet, 0),
            (std::vector<std::string>{"María José", "línea\r\ndos \xF0\x9F\x98\x80 _x0041_",
                                      "a & b <c> éé \"q'", "x & <y>", "FÓRMULA", "#N/A", "True",
                                      "False", "  Luis ", "", "H"}));
  EXPECT_EQ(sheet.type(0, 5), CellType::kText);  // error cells arrive as text
  EXPECT_EQ(sheet.type(0, 6), CellType::kBoolean);
  // A boolean carries its value as a number as well as the text "True".
  EXPECT_EQ(sheet.rows[0][6].number, 1);
  EXPECT_EQ(sheet.type(0, 9), CellType::kEmpty);  // a string of nothing is an empty cell
}

TEST(XlsxReader, CellsAndRowsLandWhereTheyBelong) {
  // In row 2 the three cells without a reference land in A, B and C, the empty `<c/>` taking up B.
  // The row without a number comes after row 2 and so is row 3, which agrees with its cell B3.
  const std::string sheet_data =
      "<row r=\"1\">" + inline_cell("A1", "Nombre") + inline_cell("C1", "Telefono") +
      "</row>"
      // Cells without a reference follow the previous one; rows without a number too.
      "<row r=\"2\"><c t=\"inlineStr\"><is><t>Ana</t></is></c><c/><c><v>3001234567</v></c></row>"
      "<row>" +
      inline_cell("B3", "solo B") +
      "</row>"
      // Rows 4 and 5 are missing, row 6 has only an empty cell, row 7 has data.
      "<row r=\"6\"><c r=\"A6\"/></row>"
      "<row r=\"7\">" +
      number("C7", "1.5") +
      "</row>"
      // Trailing rows without values are not delivered.
      "<row r=\"8\"><c r=\"A8\" s=\"0\"/></row><row r=\"9\"/>";
  CapturedSheet sheet = read_ok({.sheet_data = sheet_data});
  // B1 is absent, yet it keeps its place as an empty heading; otherwise "Telefono" would move over
  // column B.
  EXPECT_EQ(sheet.headings, (std::vector<std::string>{"Nombre", "", "Telefono"}));
  // Sheet rows 2 to 7 make six data rows, so sheet row r is at index r - 2.
  ASSERT_EQ(sheet.rows.size(), 6u);
  EXPECT_EQ(row_texts(sheet, 0), (std::vector<std::string>{"Ana", "", "3001234567"}));
  EXPECT_EQ(sheet.type(0, 2), CellType::kNumber);
  EXPECT_EQ(row_texts(sheet, 1), (std::vector<std::string>{"", "solo B", ""}));
  // Indexes 2, 3 and 4 are sheet rows 4, 5 and 6. The two missing rows and the one with an empty
  // cell come out alike, filled in because row 7 has a value.
  for (size_t empty : {2u, 3u, 4u}) {
    EXPECT_EQ(row_texts(sheet, empty), (std::vector<std::string>{"", "", ""})) << empty;
  }
  EXPECT_EQ(row_texts(sheet, 5), (std::vector<std::string>{"", "", "1.5"}));
}

TEST(XlsxReader, HeadingsComeFromTheFirstRowWithAValue) {
  // Row 1 has a cell but no value, so it is passed over and row 2 gives the headings. E2 has no
  // value either, so the table ends at column C.
  const std::string sheet_data =
      "<row r=\"1\"><c r=\"A1\"/></row>"
      "<row r=\"2\">" +
      inline_cell("A2", "Nombre") + inline_cell("B2", "Teléfono") + inline_cell("C2", "Telefono ") +
      "<c r=\"E2\"/></row>"
      "<row r=\"3\">" +
      inline_cell("A3", "Ana") + inline_cell("D3", "ciudad") + inline_cell("F3", "lejos") +
      "</row>";
  CapturedSheet sheet = read_ok({.sheet_data = sheet_data});
  // The trailing space of "Telefono " survives: headings are delivered as written, without
  // trimming.
  EXPECT_EQ(sheet.headings, (std::vector<std::string>{"Nombre", "Teléfono", "Telefono "}));
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(row_texts(sheet, 0), (std::vector<std::string>{"Ana", "", ""}));  // D and F dropped
}

TEST(XlsxReader, EscapesOfTheFormatAreUndoneInSharedAndInlineTexts) {
  const struct {
    std::string stored, text;
  } cases[] = {
      {"_x0041_B", "AB"},
      {"_x005F_x0041_", "_x0041_"},  // an escaped "_": the rest is text
      {"_x005f_", "_"},
      {"a_x000D__x000A_b", "a\r\nb"},
      {"_xD83D__xDE0A_", "😊"},  // a surrogate pair is one character
      {"_xD83D_x", "\xEF\xBF\xBDx"},  // a lone half is U+FFFD
      {"_x004_ _X0041_ _x00G1_", "_x004_ _X0041_ _x00G1_"},
  };
  std::vector<std::string> items;
  std::string data = "<row r=\"1\">";
  for (size_t i = 0; i < std::size(cases); ++i) {
    items.push_back(cases[i].stored);
    data += shared(std::string(1, static_cast<char>('A' + i)) + "1", static_cast<int>(i));
  }
  data += "</row><row r=\"2\">";
  for (size_t i = 0; i < std::size(cases); ++i) {
    data += inline_cell(std::string(1, static_cast<char>('A' + i)) + "2", cases[i].stored);
  }
  data += "</row>";
  const CapturedSheet sheet =
      read_ok({.sheet_data = data, .shared_strings = testing::shared_strings_xml(items)});
  ASSERT_EQ(sheet.headings.size(), std::size(cases));
  ASSERT_EQ(sheet.rows.size(), 1u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sheet.headings[i], cases[i].text) << cases[i].stored;
    EXPECT_EQ(sheet.text(0, i), cases[i].text) << cases[i].stored;
  }
}

TEST(XlsxReader, ASheetWithoutValuesHasNoHeadings) {
  for (const std::string& data :
       {std::string(), std::string("<row r=\"1\"><c r=\"A1\" s=\"0\"/></row>")}) {
    CapturedSheet sheet = read_ok({.sheet_data = data});
    // The headings callback runs even when there is nothing to report, with an empty list, so a
    // caller can tell an empty sheet from a read that did not get that far.
    EXPECT_TRUE(sheet.headings_called);
    EXPECT_TRUE(sheet.headings.empty());
    EXPECT_TRUE(sheet.rows.empty());
  }
}

TEST(XlsxReader, StopsWhenTheHeadingsCallbackSaysSo) {
  int rows = 0;
  SheetCallbacks callbacks;
  callbacks.on_headings = [](const std::vector<std::string>&) { return false; };
  callbacks.on_row = [&rows](std::span<const CellRef>) { ++rows; };
  Status read = read_first_sheet_from_memory(
      make_xlsx({.sheet_data = "<row r=\"1\">" + inline_cell("A1", "x") + "</row><row r=\"2\">" +
                               inline_cell("A2", "y") + "</row>"}),
      callbacks);
  // Stopping from the callback is a normal end, not an error: the status is ok although row 2 was
  // not delivered.
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(rows, 0);
}

TEST(XlsxReader, TheDeclaredDimensionIsPassedOnAsASizeHint) {
  // The sheet's part is a couple of kilobytes: it could not hold more than a
  // few hundred rows, whatever it claims.
  std::string rows;
  // The sheet has 30 real rows, a number that none of the expected hints equals, so a hint of 20
  // or 7 can come from the declared dimension alone and not from counting rows.
  for (int r = 1; r <= 30; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\">" + inline_cell("A" + n, "x") + "</row>";
  }
  struct Case {
    std::string dimension;
    std::optional<uint64_t> hint;
  };
  // The hint is the row number of the range's last cell: "A1:E20" gives 20 and the single cell
  // "B7" gives 7. "A1:E" has no row number there, so no hint is given.
  const std::vector<Case> cases = {
      {"<dimension ref=\"A1:E20\"/>", 20},
      {"<dimension ref=\"A1:E20\"/><dimension ref=\"A1:E9\"/>", 20},  // the first one only
      {"<dimension ref=\"B7\"/>", 7},
      {"<dimension ref=\"A1:XFD1048576\"/>", std::nullopt},  // capped, checked below
      {"<dimension ref=\"A1:E\"/>", std::nullopt},
      {"<dimension ref=\"todo\"/>", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // The whole sheet part is written here because the dimension has to stand before `sheetData`,
    // outside what the `sheet_data` field fills in.
    const std::string sheet = std::string("<worksheet xmlns=\"") + testing::kMainNamespace + "\">" +
                              c.dimension + "<sheetData>" + rows + "</sheetData></worksheet>";
    // Collecting the hints in a vector also counts the calls, so a second `dimension` element that
    // led to another call would fail the comparison.
    std::vector<uint64_t> hints;
    bool hint_before_headings = true;
    bool headings_seen = false;
    SheetCallbacks callbacks;
    callbacks.on_size_hint = [&](uint64_t n) {
      hints.push_back(n);
      // Records whether the headings had already come when the hint arrived. Without a hint the
      // flag keeps its initial true, so the check below also holds for the cases that expect none.
      hint_before_headings = !headings_seen;
    };
    // The assignment does two jobs: it notes that the headings came, and its value, true, tells
    // the reader to go on.
    callbacks.on_headings = [&](const std::vector<std::string>&) { return headings_seen = true; };
    callbacks.on_row = [](std::span<const CellRef>) {};
    ASSERT_TRUE(read_first_sheet_from_memory(make_xlsx({.sheet = sheet}), callbacks).ok());
    EXPECT_TRUE(hint_before_headings) << c.dimension;
    if (c.dimension.find("XFD") != std::string::npos) {
      ASSERT_EQ(hints.size(), 1u);
      // For a part of about 2,000 bytes the limit is about 200 rows, far under the 1,048,576
      // declared. The test fixes this range and not an exact figure, which leaves the reader's
      // formula free to change.
      EXPECT_LT(hints[0], sheet.size() / 10) << "the part's size bounds the hint";
      EXPECT_GT(hints[0], 0u);
    } else if (c.hint) {
      EXPECT_EQ(hints, std::vector<uint64_t>{*c.hint}) << c.dimension;
    } else {
      EXPECT_TRUE(hints.empty()) << c.dimension;
    }
  }
}

TEST(XlsxReader, SharedTextsOutliveTheReadWhileTheirBlockIsHeld) {
  const XlsxParts parts{
      .sheet_data = "<row r=\"1\">" + shared("A1", 0) + inline_cell("B1", "Nota") + "</row>" +
                    "<row r=\"2\">" + shared("A2", 1) + inline_cell("B2", "en línea") + "</row>" +
                    "<row r=\"3\">" + shared("A3", 2) + shared("B3", 1) + "</row>",
      .shared_strings = testing::shared_strings_xml({"Nombre", "Ana María", " Luis "})};
  // The string views in `kept` point into the block held here, so `kept` may be compared only
  // before `blocks` is cleared further down.
  std::vector<SharedTextBlock> blocks;
  bool before_headings = true;
  bool headings_seen = false;
  std::vector<std::string_view> kept;  // views of shared texts, kept past the read
  std::vector<std::string> others;
  SheetCallbacks callbacks;
  callbacks.on_shared_texts = [&](SharedTextBlock texts) {
    blocks.push_back(std::move(texts));
    before_headings = !headings_seen;
  };
  callbacks.on_headings = [&](const std::vector<std::string>&) { return headings_seen = true; };
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    for (const CellRef& cell : cells) {
      // `holds` tells whether a text lies inside the block. The emptiness check must come first,
      // since a workbook without shared strings leaves no `blocks[0]` to ask.
      if (!blocks.empty() && blocks[0].holds(cell.text)) {
        kept.push_back(cell.text);
      } else {
        // The block does not keep inline texts alive, so they are copied into strings of their
        // own.
        others.emplace_back(cell.text);
      }
    }
  };
  ASSERT_TRUE(read_first_sheet_from_memory(make_xlsx(parts), callbacks).ok());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(before_headings);
  // The reader's table is gone by now; the block held keeps the texts.
  EXPECT_EQ(kept, (std::vector<std::string_view>{"Ana María", " Luis ", "Ana María"}));
  EXPECT_EQ(others, std::vector<std::string>{"en línea"});  // inline texts are never in it

  // A workbook without shared strings has no block to give.
  blocks.clear();
  headings_seen = false;
  ASSERT_TRUE(read_first_sheet_from_memory(
                  make_xlsx({.sheet_data = "<row r=\"1\">" + inline_cell("A1", "x") + "</row>"}),
                  callbacks)
                  .ok());
  EXPECT_TRUE(blocks.empty());
}

TEST(XlsxReader, NumbersShownAsDatesAreDateTimes) {
  // Styles: 0 General, 1 built-in 14, 2 built-in 22, 3 "dd/mm/yyyy hh:mm",
  // 4 "[Red]0.00", 5 0.00"d", 6 "hh:mm:ss", 7 built-in 2 (0.00).
  const std::string styles =
      testing::styles_xml({0, 14, 22, 164, 165, 166, 167, 2}, {{164, "dd/mm/yyyy\\ hh:mm"},
                                                               {165, "[Red]0.00"},
                                                               {166, "0.00&quot;d&quot;"},
                                                               {167, "hh:mm:ss"}});
  // The eight columns hold the same serial and differ only in style, so any difference in type or
  // text comes from the number format.
  std::string headings = "<row r=\"1\">";
  std::string values = "<row r=\"2\">";
  for (int style = 0; style < 8; ++style) {
    const std::string column(1, static_cast<char>('A' + style));
    headings += inline_cell(column + "1", "s" + std::to_string(style));
    values += number(column + "2", "45387.604166666664", style);
  }
  headings += "</row>";
  // A3 is a whole serial, which gives midnight, and B3 is a negative one with a date style. C3 is
  // an ISO 8601 date written out (`t="d"`), with no serial and no style.
  values += "</row><row r=\"3\">" + number("A3", "45292", 1) + number("B3", "-5", 1) +
            "<c r=\"C3\" t=\"d\"><v>2024-03-05T14:30:00</v></c></row>";
  // In the 1900 system 45387 is 5 April 2024, and 0.604166… of a day is 14.5 hours, hence 14:30.
  const std::string datetime = "2024-04-05 14:30:00";
  const std::string shown_as_number = "45387.604166666664";
  struct Expected {
    CellType type;
    std::string text;
  };
  // Styles 4 and 5 contain the letter d, but inside the colour tag "[Red]" and inside quotes,
  // where it is not a date code, so they stay numbers. Style 6 shows just a time and still counts
  // as a date and time.
  const std::vector<Expected> row2 = {
      {CellType::kNumber, shown_as_number}, {CellType::kDateTime, datetime},
      {CellType::kDateTime, datetime},      {CellType::kDateTime, datetime},
      {CellType::kNumber, shown_as_number}, {CellType::kNumber, shown_as_number},
      {CellType::kDateTime, datetime},      {CellType::kNumber, shown_as_number}};

  for (bool date1904 : {false, true}) {
    XlsxParts parts{.sheet_data = headings + values, .styles = styles};
    if (date1904) parts.workbook_pr = "<workbookPr date1904=\"true\"/>";
    CapturedSheet sheet = read_ok(parts);
    ASSERT_EQ(sheet.rows.size(), 2u);
    for (size_t i = 0; i < row2.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sheet.type(0, i), row2[i].type);
      if (row2[i].type == CellType::kDateTime) {
        // The same serial is 1,462 days later in the 1904 system.
        EXPECT_EQ(sheet.text(0, i), date1904 ? "2028-04-06 14:30:00" : datetime);
      } else {
        // Numbers keep all their digits whatever the format shows: a 0.00 style does not round the
        // text. The date system does not affect them either.
        EXPECT_EQ(sheet.text(0, i), row2[i].text);
      }
    }
    EXPECT_EQ(sheet.text(1, 0), date1904 ? "2028-01-02 00:00:00" : "2024-01-01 00:00:00");
    EXPECT_EQ(sheet.type(1, 1), CellType::kNumber);  // no date before the epoch
    // A date written out in ISO form does not depend on the epoch, so it reads the same in both
    // systems.
    EXPECT_EQ(sheet.text(1, 2), "2024-03-05 14:30:00");
  }
}

TEST(XlsxReader, PrefixedNamesAndAbsoluteTargets) {
  // Some writers prefix the main namespace; the builder's styles target is absolute.
  const std::string sheet =
      "<x:worksheet xmlns:x=\"" + std::string(testing::kMainNamespace) +
      "\"><x:sheetData>"
      "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>Fecha</x:t></x:is></x:c></x:row>"
      "<x:row r=\"2\"><x:c r=\"A2\" s=\"1\"><x:v>45292</x:v></x:c></x:row>"
      "</x:sheetData></x:worksheet>";
  // `s="1"` picks the second style, built-in format 14. The value comes out as a date only if the
  // styles part was found through its absolute target; without it, 45292 would remain a plain
  // number.
  CapturedSheet read = read_ok({.styles = testing::styles_xml({0, 14}), .sheet = sheet});
  EXPECT_EQ(read.headings, std::vector<std::string>{"Fecha"});
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.text(0, 0), "2024-01-01 00:00:00");
}

TEST(XlsxReader, ALargeSheetArrivesWholeAcrossManyChunks) {
  // Several MiB of XML: every chunk boundary falls somewhere inside a row.
  std::string data = "<row r=\"1\">" + inline_cell("A1", "Nombre") + inline_cell("B1", "Telefono") +
                     inline_cell("C1", "Correo") + "</row>";
  const int kRows = 40000;
  for (int i = 2; i <= kRows; ++i) {
    const std::string n = std::to_string(i);
    data += "<row r=\"" + n + "\">" + inline_cell("A" + n, "Cliente &amp; " + n) +
            number("B" + n, std::to_string(3000000000LL + i)) + "<c r=\"C" + n +
            "\" t=\"inlineStr\"><is><t>c" + n + "@ejemplo.co</t></is></c></row>\n";
  }
  auto check = [&](const CapturedSheet& sheet) {
    ASSERT_EQ(sheet.rows.size(), static_cast<size_t>(kRows - 1));
    for (int i = 2; i <= kRows; ++i) {
      const auto& row = sheet.rows[static_cast<size_t>(i - 2)];
      ASSERT_EQ(row[0].text, "Cliente & " + std::to_string(i));
      ASSERT_EQ(row[1].text, std::to_string(3000000000LL + i));
      ASSERT_EQ(row[2].text, "c" + std::to_string(i) + "@ejemplo.co");
    }
  };
  check(read_ok({.sheet_data = data}));
  // Inflated on the reading thread itself: the same rows; a sheet damaged
  // far into it fails as it does otherwise (its line found), and one whose
  // headings stop the read ends it early.
  const size_t damage_at = data.rfind("<row r=\"30000\">");
  std::string damaged = data;
  damaged.replace(damage_at, 4, "<rov");
  const Result<CapturedSheet> as_usual = read_captured(make_xlsx({.sheet_data = damaged}));
  ASSERT_FALSE(as_usual);
  on_one_processor([&] {
    check(read_ok({.sheet_data = data}));
    const Result<CapturedSheet> alone = read_captured(make_xlsx({.sheet_data = damaged}));
    ASSERT_FALSE(alone);
    EXPECT_EQ(alone.error().message, as_usual.error().message);
    SheetCallbacks stopping;
    int headings = 0, rows = 0;
    stopping.on_headings = [&](const std::vector<std::string>&) { return ++headings, false; };
    stopping.on_row = [&](std::span<const CellRef>) { ++rows; };
    EXPECT_TRUE(read_first_sheet_from_memory(make_xlsx({.sheet_data = data}), stopping));
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(rows, 0);
  });
}

TEST(XlsxReader, FilesThatCannotBeRead) {
  testing::TempDir dir;
  const std::string missing = dir.file("no-existe.xlsx");
  // Empty callbacks are enough, since every read in this test is expected to fail.
  Status read = read_first_sheet(missing, {});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "no se pudo abrir el archivo " + missing + ": no existe");

  // On POSIX systems a directory can be opened for reading, so a failed open cannot be relied on
  // to detect one; the message has to name this case itself.
  read = read_first_sheet(dir.path().string(), {});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message,
            "no se pudo abrir el archivo " + dir.path().string() + ": es una carpeta");

  // A named pipe is refused at once: nothing waits for a writer. Should the
  // read wait all the same, a writer comes after a while, so that the test
  // fails instead of hanging.
  const std::string pipe = dir.file("tubo.xlsx");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> returned{false};
  std::thread rescue([&] {
    // Waits up to 500 × 10 ms, about five seconds, and leaves early once the read has returned.
    for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (returned) return;
    // Opening the pipe for writing releases a reader blocked in its own open, and closing it then
    // gives that reader an end of file. With O_NONBLOCK the open fails at once when nobody is
    // reading, so this thread cannot hang either.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  read = read_first_sheet(pipe, {});
  // The flag is set before the join so that the thread stops within one sleep step. The join must
  // come before the ASSERT below: a failing ASSERT returns from the test, and destroying a thread
  // that is still joinable terminates the whole program.
  returned = true;
  rescue.join();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message,
            "no se pudo abrir el archivo " + pipe + ": no es un archivo normal");
  // A device that yields zeros without end: reading it to the end would not finish, so it has to
  // be refused by its kind, like the pipe.
  read = read_first_sheet("/dev/zero", {});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message,
            "no se pudo abrir el archivo /dev/zero: no es un archivo normal");

  // An empty file and a CSV text, both under an .xlsx name, show that the content decides and not
  // the extension. These files do open, so the message is about the format and does not name the
  // path.
  for (const std::string& bytes : {std::string(), std::string("Nombre,Telefono\nAna,300\n")}) {
    const std::string path = dir.file("texto.xlsx");
    testing::write_file(path, bytes);
    read = read_first_sheet(path, {});
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "el archivo no es un libro de Excel válido");
  }
}

}  // namespace
}  // namespace vt::platform
