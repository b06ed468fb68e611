#include "intake/fecha_dia_primero.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/cell.h"

namespace vt {
namespace {

// "" stands for no date.
std::string read(std::string_view text) {
  std::optional<DateTime> d = leer_fecha_dia_primero(text);
  return d ? d->format("%Y-%m-%d %H:%M:%S") : "";
}

TEST(LeerFechaDiaPrimero, NumericForms) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"05/03/2024", "2024-03-05 00:00:00"},  // day first wherever both orders work
      {"05-03-2024", "2024-03-05 00:00:00"},
      {"05.03.2024", "2024-03-05 00:00:00"},
      {"5/3/2024", "2024-03-05 00:00:00"},
      {"  05/03/2024 ", "2024-03-05 00:00:00"},
      {"12/11/2024", "2024-11-12 00:00:00"},
      {"2024-03-05", "2024-03-05 00:00:00"},  // four-digit first number: year first
      {"2024/03/05", "2024-03-05 00:00:00"},
      {"2024.3.5", "2024-03-05 00:00:00"},
      {"03/25/2024", "2024-03-25 00:00:00"},  // month first only when day first is impossible
      {"12/31/2024", "2024-12-31 00:00:00"},
      {"29/02/2024", "2024-02-29 00:00:00"},
      {"05/03/24", "2024-03-05 00:00:00"},  // two-digit years: 00-68 -> 20xx
      {"05/03/68", "2068-03-05 00:00:00"},
      {"05/03/69", "1969-03-05 00:00:00"},  // 69-99 -> 19xx
      {"01/01/00", "2000-01-01 00:00:00"},
      // Impossible in both orders, or not a date at all.
      {"31/02/2024", ""},
      {"02/30/2024", ""},
      {"29/02/2023", ""},
      {"13/13/2024", ""},
      {"00/01/2024", ""},
      {"2024-02-30", ""},
      {"2024-13-01", ""},
      {"2024-25-03", ""},  // year first never swaps
      {"0000-01-01", ""},
      {"05/03-2024", ""},  // mixed separators
      {"05:03:2024", ""},
      {"05 03 2024", ""},
      {"5/3/202", ""},  // three-digit year
      {"5/3", ""},      // no year
      {"123/1/2024", ""},
      {"05/03/2024x", ""},
      {"45292", ""},  // a number written as text is no serial
      {"ayer", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.in), c.out) << c.in;
}

TEST(LeerFechaDiaPrimero, TenCharacterFormsReadLikeEveryOtherForm) {
  // "dd/mm/yyyy" is read by a shortcut; with a midnight time after it the
  // same date goes through the general reading, which must agree.
  std::mt19937 rng(11);
  const char digits[] = "0123456789";
  const char separators[] = "/-.:";
  for (int i = 0; i < 20000; ++i) {
    std::string text = "dd/mm/yyyy";
    for (char& c : text) c = digits[rng() % 10];
    // Mostly plausible days and months, some impossible ones, some non-digits.
    text[0] = digits[rng() % 4];
    text[3] = digits[rng() % 2];
    text[2] = separators[rng() % 3];
    text[5] = rng() % 20 == 0 ? separators[rng() % 4] : text[2];
    if (rng() % 50 == 0) text[rng() % 10] = 'x';
    ASSERT_EQ(read(text), read(text + " 00:00")) << text;
  }
}

TEST(LeerFechaDiaPrimero, MonthNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"5 de marzo de 2024", "2024-03-05 00:00:00"},
      {"5 de marzo del 2024", "2024-03-05 00:00:00"},
      {"05-mar-2024", "2024-03-05 00:00:00"},
      {"05-MAR-24", "2024-03-05 00:00:00"},
      {"5 March 2024", "2024-03-05 00:00:00"},
      {"5th of March 2024", "2024-03-05 00:00:00"},
      {"March 5, 2024", "2024-03-05 00:00:00"},
      {"mar 5 2024", "2024-03-05 00:00:00"},
      {"marzo 5 de 2024", "2024-03-05 00:00:00"},
      {"Sept. 1, 2023", "2023-09-01 00:00:00"},
      {"1 set 2023", "2023-09-01 00:00:00"},
      {"31 DICIEMBRE 2023", "2023-12-31 00:00:00"},
      {"2 ene. 2024", "2024-01-02 00:00:00"},
      {"2 Jan 2024", "2024-01-02 00:00:00"},
      {"15/ago/2024", "2024-08-15 00:00:00"},
      {"2024-mar-05", "2024-03-05 00:00:00"},
      {"martes, 5 de marzo de 2024", "2024-03-05 00:00:00"},
      {"Tuesday, March 5, 2024", "2024-03-05 00:00:00"},
      {"miércoles 6 de marzo de 2024", "2024-03-06 00:00:00"},
      {"30 de febrero de 2024", ""},
      {"5 de marzo", ""},  // no year
      {"5 de marzzo de 2024", ""},
      {"marzo de 2024", ""},  // no day
      {"hoy", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.in), c.out) << c.in;
}

TEST(LeerFechaDiaPrimero, TimeOfDay) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"05/03/2024 14:30", "2024-03-05 14:30:00"},
      {"05/03/2024 14:30:07", "2024-03-05 14:30:07"},
      {"2024-03-05T14:30:07", "2024-03-05 14:30:07"},
      {"2024-03-05 14:30:07.250", "2024-03-05 14:30:07"},
      {"05/03/2024, 9:05", "2024-03-05 09:05:00"},
      {"05/03/2024 2:30 PM", "2024-03-05 14:30:00"},
      {"05/03/2024 2:30pm", "2024-03-05 14:30:00"},
      {"05/03/2024 2:30 p. m.", "2024-03-05 14:30:00"},
      {"05/03/2024 12:15 a.m.", "2024-03-05 00:15:00"},
      {"05/03/2024 12:15 PM", "2024-03-05 12:15:00"},
      {"5 de marzo de 2024 23:59", "2024-03-05 23:59:00"},
      {"March 5, 2024 8:00 AM", "2024-03-05 08:00:00"},
      {"05/03/2024 24:00", ""},
      {"05/03/2024 13:30 PM", ""},
      {"05/03/2024 0:30 am", ""},
      {"05/03/2024 14:60", ""},
      {"05/03/2024 14", ""},
      {"05/03/2024 14:30 mañana", ""},
      {"2024-03-05T14:30:07Z", ""},  // zone marks are not read
      {"05/03/202414:30", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.in), c.out) << c.in;
}

TEST(LeerFechaCelda, EachKindOfCell) {
  DateTime afternoon = *DateTime::from_civil(2024, 3, 5, 14, 30);
  CellRef date{CellType::kDateTime, {}, 0, afternoon};
  EXPECT_EQ(leer_fecha_celda(date), afternoon);  // time of day kept

  CellRef text{CellType::kText, "05/03/2024", 0, {}};
  EXPECT_EQ(leer_fecha_celda(text), DateTime::from_civil(2024, 3, 5));

  struct Case {
    double number;
    const char* out;
  } numbers[] = {
      {45292, "2024-01-01 00:00:00"},
      {45292.75, "2024-01-01 18:00:00"},
      {1, "1900-01-01 00:00:00"},
      {2958465, "9999-12-31 00:00:00"},
      {0.5, ""},
      {0, ""},
      {-3, ""},
      {2958466, ""},
      {3001234567, ""},
      // Rounded to the second before the range is judged.
      {2958465.9999999, ""},
      {0.9999999999, "1900-01-01 00:00:00"},
      {60.99999999, "1900-03-01 00:00:00"},
  };
  for (const Case& c : numbers) {
    std::optional<DateTime> d = leer_fecha_celda(CellRef{CellType::kNumber, {}, c.number, {}});
    EXPECT_EQ(d ? d->format("%Y-%m-%d %H:%M:%S") : "", c.out) << c.number;
  }
  EXPECT_FALSE(leer_fecha_celda(CellRef{}));
  EXPECT_FALSE(leer_fecha_celda(CellRef{CellType::kBoolean, {}, 1, {}}));
}

}  // namespace
}  // namespace vt
