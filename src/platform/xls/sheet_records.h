// Reading the cell records of an .xls workbook's first sheet into SheetRows.
#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/sheet_rows.h"
#include "platform/xls/workbook_globals.h"

namespace vt::platform::xls {

// Reads the sheet substream that starts at `globals.first_sheet` of
// `stream` up to its EOF (charts embedded in it are skipped), passing its
// rows to `rows` and then finishing them. Cells come as texts (LABELSST,
// LABEL, RSTRING), numbers (NUMBER, RK, MULRK; dates where their format says
// so), booleans and errors (BOOLERR) and formulas by their cached result
// (the STRING record after a formula giving its text); blanks are empty.
// Cells must come row by row, as every writer puts them. Columns beyond XFD,
// unknown formats, shared-string indexes out of range, texts over 32,767
// characters and records cut short or malformed end in an error naming the
// record's place in the stream.
Status read_sheet_records(std::string_view stream, const WorkbookGlobals& globals,
                          SheetRows& rows);

}  // namespace vt::platform::xls
