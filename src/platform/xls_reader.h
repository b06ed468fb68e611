// Reading the first sheet of an old binary .xls workbook (through libfreexl)
// behind the same callbacks as the xlsx reader.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/workbook.h"

namespace vt::platform {

// The eight bytes every compound (OLE) file starts with: .xls workbooks, and
// password-protected xlsx workbooks, which are wrapped in one.
inline constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Reads the whole file first, to check it with check_xls_workbook.
Status read_xls_first_sheet(const std::string& path, const SheetCallbacks& callbacks);

// Whether compound-file `bytes` are an .xls workbook freexl may open: one
// with a workbook stream whose sheets declare no more cells than the file
// could hold (freexl makes room for all of them at once). Failures say why:
// encrypted, not a workbook, or sheets declared too large.
Status check_xls_workbook(std::string_view bytes);

// Whether compound-file bytes hold an encrypted package (an xlsx workbook
// protected with a password).
bool holds_encrypted_package(std::string_view compound_file_bytes);

}  // namespace vt::platform
