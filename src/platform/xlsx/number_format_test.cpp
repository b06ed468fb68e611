/*
 * Tests the choice of date formats and the reading of references, numbers and ISO dates from
 * cells. The format tests compare whole ranges or tables of codes with the expected answer. The
 * number tests set parse_number, with its shortcut for plain decimals, against std::from_chars as
 * the reference.
 */
#include "platform/xlsx/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "platform/xlsx/cell_values.h"

namespace vt::platform::xlsx {
namespace {

TEST(NumberFormat, BuiltInDateFormats) {
  for (int id = 0; id < 200; ++id) {
    const bool date = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
    EXPECT_EQ(is_builtin_date_format(id), date) << id;
  }
}

// The false cases show where the scan gives up: "[Blue" never closes its bracket, and the "d" of
// the last code section lies after a semicolon, which ends the scan before it is reached.
TEST(NumberFormat, CustomCodesWithDatePartsOutsideQuotesAndBrackets) {
  struct Case {
    const char* code;
    bool date;
  } cases[] = {
      // clang-format off
      {"dd/mm/yyyy hh:mm", true},   {"DD/MM/YYYY HH:MM", true},  {"dd/mm/yyyy\\ hh:mm", true},
      {"yyyy-mm-dd h:mm:ss", true}, {"[$-409]d-mmm-yy;@", true}, {"[h]:mm:ss", true},
      {"mmm yyyy", true},           {"h:mm AM/PM", true},        {"General", false},
      {"0.00", false},              {"#,##0", false},            {"[Red]0.00", false},
      {"0.00\"d\"", false},         {"\"hms\" 0", false},        {"0.00E+00", false},
      {"0;[Red]-0;\"d\"", false},   {"_(* #,##0_)", false},      {"@", false},
      {"0\\h", false},              {"[Blue", false},            {"", false},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(is_date_format_code(c.code), c.date) << c.code;
}

TEST(CellValues, ColumnsOfReferences) {
  EXPECT_EQ(parse_column("A1"), 0u);
  EXPECT_EQ(parse_column("Z9"), 25u);
  EXPECT_EQ(parse_column("AA10"), 26u);
  // X, F and D count as 24, 6 and 4: 24 * 676 + 6 * 26 + 4 = 16384, less one for a 0-based column.
  // XFE is thus the first to reach kMaxColumns.
  EXPECT_EQ(parse_column("XFD1048576"), 16383u);
  EXPECT_EQ(parse_column("XFE1"), kMaxColumns);
  EXPECT_GE(*parse_column("ZZZZZZZZZZ1"), kMaxColumns);
  for (const char* bad : {"", "A", "1", "a1", "$A$1", "A1B", "A-1"})
    EXPECT_FALSE(parse_column(bad)) << bad;
}

TEST(CellValues, PlainDecimalsReadExactlyAsTheGeneralConversion) {
  // Serial dates with their times, short and long decimals, signs, zeros:
  // the shortcut must give the very same double as from_chars, bit for bit.
  std::mt19937_64 rng(3);
  // 9007199254740992 is 2^53, the last whole number the shortcut takes; the next one must go
  // through from_chars. The fixed seed above makes a failure repeatable.
  std::vector<std::string> forms = {"0", "-0", "0.0", "-0.000", "1", "9007199254740992",
                                    "9007199254740993", "900719925474099.3", "0.1", "0.30000000000000004",
                                    "45387.604166666664", "45362.81458333333", "-2.5", "0000000000001.5"};
  for (int i = 0; i < 200000; ++i) {
    std::string digits = std::to_string(rng() % 100000000000000000ull);
    digits = digits.substr(0, 1 + rng() % digits.size());
    const size_t point = rng() % (digits.size() + 1);
    // The point goes only between digits, since the shortcut refuses a leading or trailing one.
    if (point > 0 && point < digits.size()) digits.insert(point, ".");
    forms.push_back((rng() % 4 == 0 ? "-" : "") + digits);
  }
  for (const std::string& form : forms) {
    double general = 0;
    std::from_chars(form.data(), form.data() + form.size(), general);
    const std::optional<double> read = parse_number(form);
    ASSERT_TRUE(read) << form;
    // Bits are compared because == would accept 0 for "-0".
    ASSERT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(general)) << form;
  }
}

TEST(CellValues, NumbersAndIsoDates) {
  EXPECT_EQ(parse_number(" 45387.604166666664\n"), 45387.604166666664);
  EXPECT_EQ(parse_number("-1.5E3"), -1500);
  EXPECT_EQ(parse_number("+7"), 7);
  // Whole numbers, the common case, read exactly at any length.
  EXPECT_EQ(parse_number("3193659145"), 3193659145.0);
  EXPECT_EQ(parse_number("0012"), 12);
  EXPECT_EQ(parse_number("999999999999999"), 999999999999999.0);
  EXPECT_EQ(parse_number("12345678901234567"), 12345678901234567.0);
  EXPECT_EQ(parse_number("-42"), -42);
  // "inf" and "nan" do convert in from_chars and are refused by the finite check; "1 2" is refused
  // because the conversion stops at the blank.
  for (const char* bad : {"", "abc", "1,5", "1e99999", "inf", "nan", "1 2"}) {
    EXPECT_FALSE(parse_number(bad)) << bad;
  }
  EXPECT_EQ(parse_iso_date_time("2024-03-05")->format("%Y-%m-%d %H:%M:%S"), "2024-03-05 00:00:00");
  EXPECT_EQ(parse_iso_date_time("2024-03-05T14:30:07")->format("%Y-%m-%d %H:%M:%S"),
            "2024-03-05 14:30:07");
  // These fail at different steps: 30 February has the right shape but is no date, "2024-3-5"
  // lacks two-digit fields, and "T1" runs out of text while the hour is read.
  for (const char* bad :
       {"2024-02-30", "2024-3-5", "05/03/2024", "2024-03-05T25:00:00", "2024-03-05T1"}) {
    EXPECT_FALSE(parse_iso_date_time(bad)) << bad;
  }
}

}  // namespace
}  // namespace vt::platform::xlsx
