/*
 * Converts between civil dates, spreadsheet serials and a count of seconds since 1970, and formats
 * the result. The factories check their input and reduce it to seconds through days_from_civil;
 * date, time and format go the other way through civil_from_days. Divisions that may meet a
 * negative count use floor_div, which keeps dates before 1970 on the right day.
 */
#include "base/datetime.h"

#include <cmath>

namespace vt {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// C++ division truncates towards zero, so the quotient drops by one when the signs differ and a
// remainder is left: -1 / 86400 gives 0, corrected to -1.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The width counts digits only and the sign goes in front of the zeros, so -5 at width 4 becomes
// "-0005".
void append_padded(std::string& out, int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out += digits;
}

}  // namespace

// Howard Hinnant's days_from_civil / civil_from_days.
int64_t days_from_civil(int year, int month, int day) {
  // The year is counted from March, which puts the leap day last and keeps it from shifting other
  // months. January and February therefore belong to the previous year.
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
  // For 1970-01-01 the era is 4 and doe is 135080, which sum to 719468 and give 0.
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096 -
  // 100 + 4 - 1 = 145999, giving year 399 rather than 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

bool is_valid_date(int year, int month, int day) {
  // The month is checked before it indexes kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
  return day <= last;
}

std::optional<DateTime> DateTime::from_civil(int year, int month, int day, int hour, int minute,
                                             int second) {
  if (year < 1 || year > 9999 || !is_valid_date(year, month, day)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  return DateTime::from_seconds(days_from_civil(year, month, day) * kSecondsPerDay +
                                hour * 3600 + minute * 60 + second);
}

std::optional<DateTime> DateTime::from_serial(double serial, bool date1904) {
  // Round to the second first: every check below then sees the instant that
  // is kept (2958465.9999999 is 10000-01-01 00:00:00, 60.99999999 is 61).
  // The first check only keeps the product within int64_t.
  if (!std::isfinite(serial) || serial < -1 || serial >= 1e7) return std::nullopt;
  // Serial 1.5 becomes 129600 seconds, so `days` is 1 and the result is 1900-01-01 12:00. A tiny
  // negative serial that rounds to zero seconds is still accepted.
  const int64_t seconds = std::llround(serial * kSecondsPerDay);
  if (seconds < 0) return std::nullopt;
  const int64_t days = floor_div(seconds, kSecondsPerDay);
  int64_t epoch_days;
  if (date1904) {
    epoch_days = days_from_civil(1904, 1, 1);
  } else {
    // Serials below 61 count the phantom 29 February 1900 only from 60 on.
    epoch_days = days_from_civil(1899, 12, 30) + (days < 61 ? 1 : 0);
  }
  const DateTime result = DateTime::from_seconds(epoch_days * kSecondsPerDay + seconds);
  // Beyond 9999-12-31 no spreadsheet shows a date.
  static const int64_t kEnd = days_from_civil(10000, 1, 1) * kSecondsPerDay;
  if (result.seconds() >= kEnd) return std::nullopt;
  return result;
}

CivilDate DateTime::date() const { return civil_from_days(floor_div(seconds_, kSecondsPerDay)); }

// Subtracting the floored day leaves 0 to 86399 even before 1970: second -1 reads as 23:59:59.
CivilTime DateTime::time() const {
  int64_t s = seconds_ - floor_div(seconds_, kSecondsPerDay) * kSecondsPerDay;
  return CivilTime{static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                   static_cast<int>(s % 60)};
}

std::string DateTime::format(const char* pattern) const {
  const CivilDate d = date();
  const CivilTime t = time();
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    // A percent sign that ends the pattern is copied as it is, which also keeps the `++p` below
    // from stepping past the terminator.
    if (*p != '%' || p[1] == '\0') {
      out.push_back(*p);
      continue;
    }
    switch (*++p) {
      case 'Y': append_padded(out, d.year, 4); break;
      case 'm': append_padded(out, d.month, 2); break;
      case 'd': append_padded(out, d.day, 2); break;
      case 'H': append_padded(out, t.hour, 2); break;
      case 'M': append_padded(out, t.minute, 2); break;
      case 'S': append_padded(out, t.second, 2); break;
      case '%': out.push_back('%'); break;
      default: out.push_back('%'); out.push_back(*p); break;
    }
  }
  return out;
}

int64_t whole_days(DateTime from, DateTime to) {
  return floor_div(to.seconds() - from.seconds(), kSecondsPerDay);
}

}  // namespace vt
