// The reader of an .xls sheet's records, shared by the files that hold its
// parts: the record loop (sheet_records.cpp) and the cell records
// (sheet_cells.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/sheet_rows.h"
#include "platform/xls/biff_records.h"
#include "platform/xls/cell_row.h"
#include "platform/xls/workbook_globals.h"

namespace vt::platform::xls {

class SheetReader {
 public:
  SheetReader(std::string_view stream, const WorkbookGlobals& globals, SheetRows& rows)
      : stream_(stream),
        globals_(globals),
        rows_(rows),
        row_(rows),
        reader_(stream, globals.first_sheet) {}

  Status read();

 private:
  Status check_bof();
  Status take(const Record& record);
  Status end_of_sheet(const Record& record);
  // Checks a cell's column and format and moves to its row.
  Status begin_cell(const Record& record, uint16_t row, uint16_t column, uint16_t format);
  Status take_label_sst(const Record& record);
  Status take_label(const Record& record);
  Status take_number(const Record& record);
  Status take_rk(const Record& record);
  Status take_mulrk(const Record& record);
  Status take_boolerr(const Record& record);
  Status take_formula(const Record& record);
  Status take_string(const Record& record);
  void take_dimension(const Record& record);
  Status set_number(const Record& record, uint16_t column, uint16_t format, double value);
  Status set_boolean_or_error(const Record& record, uint16_t column, uint8_t value, bool error);
  Status set_text(const Record& record, uint16_t column, ContinuedBytes& bytes);

  std::string_view stream_;
  const WorkbookGlobals& globals_;
  SheetRows& rows_;
  CellRow row_;
  RecordReader reader_;
  bool stopped_ = false;
  bool done_ = false;
  int depth_ = 1;
  std::optional<uint16_t> pending_string_;  // column of a formula whose text comes next
  std::string text_;
  std::u16string scratch_;
};

}  // namespace vt::platform::xls
