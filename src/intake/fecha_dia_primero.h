// Day-first reading of purchase dates.
#pragma once

#include <optional>
#include <string_view>

#include "base/datetime.h"

namespace vt {

struct CellRef;

// Reads a text as a calendar date, day before month wherever the text allows
// both orders. Surrounding white space is ignored; letters in any case.
//
// Dates recognised:
//   d/m/y, d-m-y, d.m.y       day first; month first only when the day-first
//                              reading is impossible (03/25/2024 is 25 March)
//   y-m-d, y/m/d, y.m.d       when the first number has four digits
//   5 de marzo de 2024, 5 March 2024, 05-mar-2024, 5 mar. 24, 5th of March 2024
//   March 5, 2024, mar 5 2024, marzo 5 de 2024, 2024-mar-05
// with month names in Spanish and English, full or abbreviated, and an
// optional leading weekday name ("martes, 5 de marzo de 2024"). Years have
// four digits or two; two-digit years 00-68 are 2000-2068 and 69-99 are
// 1969-1999, as C's strptime reads them.
//
// An optional time may follow after blanks, a comma or "T": hh:mm or
// hh:mm:ss (fractions of a second dropped), on the 24-hour clock or with
// am/pm ("2:30 PM", "2:30 p. m."). Without a time the date is at 00:00:00.
//
// Returns no value for anything else: impossible dates (31/02/2024), words
// ("ayer"), dates without a year, zone offsets, trailing text.
std::optional<DateTime> leer_fecha_dia_primero(std::string_view texto);

// A cell as a purchase date: a date cell as it is (time of day kept), a text
// by leer_fecha_dia_primero, a number as a spreadsheet serial day of the 1900
// system (DateTime::from_serial: rounded to the second, then kept when it
// falls from 1900-01-01 to 9999-12-31), its fraction the time of day. Empty
// cells, booleans and other numbers give no value.
std::optional<DateTime> leer_fecha_celda(const CellRef& celda);

}  // namespace vt
