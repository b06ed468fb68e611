#include "base/datetime.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(DateTime, CivilRoundTripAndFormat) {
  auto t = DateTime::from_civil(2024, 3, 5, 14, 30, 7);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format("%d/%m/%Y %H:%M:%S"), "05/03/2024 14:30:07");
  EXPECT_EQ(t->format("%Y%m%d_%H%M"), "20240305_1430");
  EXPECT_FALSE(DateTime::from_civil(2024, 2, 30));
  EXPECT_TRUE(DateTime::from_civil(2024, 2, 29));
  EXPECT_FALSE(DateTime::from_civil(2023, 2, 29));
}

TEST(DateTime, WholeDaysRoundDown) {
  auto a = *DateTime::from_civil(2024, 1, 1, 12);
  EXPECT_EQ(whole_days(a, *DateTime::from_civil(2024, 1, 4, 11)), 2);  // 2 days 23 hours
  EXPECT_EQ(whole_days(a, *DateTime::from_civil(2024, 1, 1, 7)), -1);  // minus 5 hours
  EXPECT_EQ(whole_days(a, a), 0);
}

TEST(DateTime, SpreadsheetSerials) {
  struct Case {
    double serial;
    bool date1904;
    const char* text;
  } cases[] = {
      {45292, false, "2024-01-01 00:00:00"}, {45387.604166666664, false, "2024-04-05 14:30:00"},
      {1, false, "1900-01-01 00:00:00"},     {59, false, "1900-02-28 00:00:00"},
      {61, false, "1900-03-01 00:00:00"},    {0, true, "1904-01-01 00:00:00"},
  };
  for (const auto& c : cases) {
    auto t = DateTime::from_serial(c.serial, c.date1904);
    ASSERT_TRUE(t) << c.serial;
    EXPECT_EQ(t->format("%Y-%m-%d %H:%M:%S"), c.text) << c.serial;
  }
  EXPECT_FALSE(DateTime::from_serial(-1));
  EXPECT_FALSE(DateTime::from_serial(1e12));
}

// The serial is rounded to the second first; the range and the phantom
// 29 February are judged on what the rounding gives.
TEST(DateTime, SpreadsheetSerialsRoundedBeforeTheyAreJudged) {
  struct Case {
    double serial;
    bool date1904;
    const char* text;  // "" for no value
  } cases[] = {
      {2958465.99999, false, "9999-12-31 23:59:59"},
      {2958465.9999999, false, ""},  // 10000-01-01 00:00:00
      {60.99999999, false, "1900-03-01 00:00:00"},
      {60, false, "1900-03-01 00:00:00"},  // the phantom 29 February
      {59.99999, false, "1900-02-28 23:59:59"},
      {-0.000001, false, "1899-12-31 00:00:00"},  // rounds to serial 0
      {-0.00001, false, ""},
      {2957003, true, "9999-12-31 00:00:00"},
      {2957004, true, ""},
      {2958465, true, ""},  // 10004-01-01
  };
  for (const Case& c : cases) {
    std::optional<DateTime> t = DateTime::from_serial(c.serial, c.date1904);
    EXPECT_EQ(t ? t->format("%Y-%m-%d %H:%M:%S") : "", c.text)
        << c.serial << (c.date1904 ? " (1904)" : "");
  }
}

}  // namespace
}  // namespace vt
