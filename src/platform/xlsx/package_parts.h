// Finding the parts of a workbook package: the workbook through the package
// relationships, its first sheet (in workbook order, through the workbook's
// relationships, never by file name), the shared strings and the styles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform::xlsx {

struct WorkbookParts {
  uint64_t sheet = 0;                      // entry of the first sheet
  std::optional<uint64_t> shared_strings;  // entry, when the workbook has them
  std::optional<uint64_t> styles;          // entry, when the workbook has them
  bool date1904 = false;                   // 1904 date system
};

Result<WorkbookParts> locate_workbook_parts(ZipArchive& archive);

// The part a relationship `target` of part `source` names: relative to the
// source's folder, or absolute when it starts with "/". "." and ".." resolved;
// no value when ".." climbs above the package root.
std::optional<std::string> resolve_part_name(std::string_view source, std::string_view target);

// The relationships part of `part`: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationships_part_name(std::string_view part);

}  // namespace vt::platform::xlsx
