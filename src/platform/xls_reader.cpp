#include "platform/xls_reader.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/compound_file.h"
#include "platform/sheet_rows.h"
#include "platform/system_error_text.h"
#include "platform/xls/sheet_records.h"
#include "platform/xls/workbook_globals.h"
#include "platform/xlsx/read_errors.h"

namespace vt::platform {

bool holds_encrypted_package(std::string_view bytes) {
  static const std::string kName = [] {
    std::string name;
    for (char c : std::string_view("EncryptedPackage")) {
      name.push_back(c);
      name.push_back('\0');
    }
    return name;
  }();
  return bytes.find(kName) != std::string_view::npos;
}

Status read_xls_first_sheet(const std::string& path, const SheetCallbacks& callbacks) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return xlsx::cannot_open(path, system_error_text(errno));
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return xlsx::cannot_open(path, system_error_text(errno));
  return read_xls_first_sheet_from_memory(bytes.view(), callbacks);
}

Status read_xls_first_sheet_from_memory(std::string_view bytes, const SheetCallbacks& callbacks) {
  std::optional<std::string> stream = read_workbook_stream(bytes);
  if (!stream) {
    return holds_encrypted_package(bytes) ? xlsx::encrypted_workbook() : xlsx::not_a_workbook();
  }
  return read_biff_first_sheet(*stream, callbacks);
}

Status read_biff_first_sheet(std::string_view workbook_stream, const SheetCallbacks& callbacks) {
  Result<xls::WorkbookGlobals> globals = xls::read_workbook_globals(workbook_stream);
  if (!globals) return globals.error();
  SheetRows rows(callbacks);
  return xls::read_sheet_records(workbook_stream, *globals, rows);
}

}  // namespace vt::platform
