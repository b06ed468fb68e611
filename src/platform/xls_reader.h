// Reading the first sheet of an old binary .xls workbook (BIFF8, Excel 97 to
// 2003) behind the same callbacks as the xlsx reader.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/workbook.h"

namespace vt::platform {

// The eight bytes every compound (OLE) file starts with: .xls workbooks, and
// password-protected xlsx workbooks, which are wrapped in one.
inline constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Reads the whole file, then its first sheet as read_xls_first_sheet_from_memory.
Status read_xls_first_sheet(const std::string& path, const SheetCallbacks& callbacks);

// The first sheet of the compound file `bytes`: its workbook stream found,
// then read as read_biff_first_sheet does. Encrypted workbooks (an xlsx
// protected with a password, or an .xls with a FILEPASS record) are refused
// as such.
Status read_xls_first_sheet_from_memory(std::string_view bytes, const SheetCallbacks& callbacks);

// The first sheet of a BIFF8 workbook stream, through the globals (shared
// strings, formats, date system) to the sheet's cell records. Memory grows
// with what the records hold, never with sizes the file declares; the
// limits are the xlsx reader's (columns up to XFD, texts up to 32,767
// characters). Failures name the record's place in the stream.
Status read_biff_first_sheet(std::string_view workbook_stream, const SheetCallbacks& callbacks);

// Whether compound-file bytes hold an encrypted package (an xlsx workbook
// protected with a password).
bool holds_encrypted_package(std::string_view compound_file_bytes);

}  // namespace vt::platform
