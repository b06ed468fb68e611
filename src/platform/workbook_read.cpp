// Reading workbooks: the xlsx and xls forms told apart by their first bytes.
#include "platform/workbook.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/system_error_text.h"
#include "platform/xls_reader.h"
#include "platform/xlsx/read_errors.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform {
namespace {

constexpr std::string_view kZipMagic = "PK";

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

Status read_first_sheet(const std::string& path, const SheetCallbacks& callbacks) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return xlsx::cannot_open(path, system_error_text(errno));
  if (S_ISDIR(info.st_mode)) return xlsx::cannot_open(path, system_error_text(EISDIR));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return xlsx::cannot_open(path, system_error_text(errno));
  char head[8] = {};
  const size_t read = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  const std::string_view bytes(head, read);

  if (starts_with(bytes, kZipMagic)) {
    Result<xlsx::ZipArchive> archive = xlsx::ZipArchive::open_file(path);
    if (!archive) return archive.error();
    return xlsx::read_xlsx_first_sheet(*archive, callbacks);
  }
  if (starts_with(bytes, kCompoundFileMagic)) return read_xls_first_sheet(path, callbacks);
  return xlsx::not_a_workbook();
}

Status read_named_sheets(const std::string& path, std::span<NamedSheet> sheets) {
  for (NamedSheet& sheet : sheets) sheet.found = false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return xlsx::cannot_open(path, system_error_text(errno));
  if (S_ISDIR(info.st_mode)) return xlsx::cannot_open(path, system_error_text(EISDIR));
  // Opening a pipe or a device would wait on it.
  if (!S_ISREG(info.st_mode)) return xlsx::cannot_open(path, "no es un archivo normal");
  Result<xlsx::ZipArchive> archive = xlsx::ZipArchive::open_file(path);
  if (!archive) return archive.error();
  return xlsx::read_xlsx_named_sheets(*archive, sheets);
}

Status read_first_sheet_from_memory(std::string_view bytes, const SheetCallbacks& callbacks) {
  if (starts_with(bytes, kZipMagic)) {
    Result<xlsx::ZipArchive> archive = xlsx::ZipArchive::open_memory(bytes);
    if (!archive) return archive.error();
    return xlsx::read_xlsx_first_sheet(*archive, callbacks);
  }
  if (starts_with(bytes, kCompoundFileMagic)) {
    Status checked = check_xls_workbook(bytes);
    if (!checked) return checked;
    return make_error("un libro .xls antiguo solo se puede leer desde un archivo");
  }
  return xlsx::not_a_workbook();
}

}  // namespace vt::platform
