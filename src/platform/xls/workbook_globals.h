// What the globals of a BIFF8 workbook stream say that the first sheet's
// cells need: where that sheet starts, the date system, the shared strings
// and which cell formats (XF records) show numbers as dates.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/xlsx/shared_strings.h"

namespace vt::platform::xls {

struct WorkbookGlobals {
  size_t first_sheet = 0;  // offset of the first sheet's BOF record in the stream
  bool date1904 = false;
  xlsx::SharedStrings strings;
  std::vector<bool> date_formats;  // per XF record, in order

  // A cell's format index must name an XF record (0 is always allowed, as
  // in the xlsx reader).
  bool valid_format(uint16_t index) const { return index == 0 || index < date_formats.size(); }
  bool is_date(uint16_t index) const {
    return index < date_formats.size() && date_formats[index];
  }
};

// Reads the globals, from the stream's first record (a workbook BOF) up to
// their EOF. Fails on streams of other BIFF versions, encrypted workbooks,
// workbooks without a sheet, and records that are cut short or malformed.
// Memory grows with what the records hold, never with counts they declare.
Result<WorkbookGlobals> read_workbook_globals(std::string_view stream);

}  // namespace vt::platform::xls
