// Local civil date-times, as the shop's wall clock shows them.
//
// The system never converts between time zones: purchase dates and "now" are
// both read as local wall-clock times, so a DateTime is a count of seconds
// since 1970-01-01 00:00 of a proleptic Gregorian calendar without zones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vt {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

struct CivilTime {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

class DateTime {
 public:
  constexpr DateTime() = default;
  static constexpr DateTime from_seconds(int64_t s) {
    DateTime t;
    t.seconds_ = s;
    return t;
  }
  // Returns no value when the date does not exist (31 February) or a field is out of range.
  static std::optional<DateTime> from_civil(int year, int month, int day, int hour = 0,
                                            int minute = 0, int second = 0);
  // Spreadsheet serial day numbers: days since 1899-12-30 (1900 system, with its
  // phantom 29 February 1900 below serial 61) or since 1904-01-01 (1904 system).
  // The fraction is the time of day: the serial is rounded to the second
  // before anything else, and no value comes back for serials that round
  // below 0 or to a day after 9999-12-31, in either system.
  static std::optional<DateTime> from_serial(double serial, bool date1904 = false);

  constexpr int64_t seconds() const { return seconds_; }
  CivilDate date() const;
  CivilTime time() const;

  // strftime-like with %Y %m %d %H %M %S only (zero padded); other characters as they are.
  std::string format(const char* pattern) const;

  friend constexpr bool operator==(DateTime a, DateTime b) { return a.seconds_ == b.seconds_; }
  friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.seconds_ <=> b.seconds_; }

 private:
  int64_t seconds_ = 0;
};

// Whole days from `from` to `to`: the difference divided by 24 hours, rounded
// down (2 days 23 hours gives 2; minus 5 hours gives -1).
int64_t whole_days(DateTime from, DateTime to);

// Days since 1970-01-01 of a civil date (may be negative).
int64_t days_from_civil(int year, int month, int day);
CivilDate civil_from_days(int64_t days);
bool is_valid_date(int year, int month, int day);

}  // namespace vt
