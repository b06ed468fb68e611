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

}  // namespace
}  // namespace vt
