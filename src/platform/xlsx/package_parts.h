// Finding the parts of a workbook package: the workbook through the package
// relationships, its first sheet (in workbook order, through the workbook's
// relationships, never by file name), the shared strings and the styles.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform::xlsx {

struct WorkbookParts {
  uint64_t sheet = 0;                      // entry of the first sheet
  // The entries of the sheets asked for by name, in the order asked; none
  // for a name no sheet bears.
  std::vector<std::optional<uint64_t>> named_sheets;
  std::optional<uint64_t> shared_strings;  // entry, when the workbook has them
  std::optional<uint64_t> styles;          // entry, when the workbook has them
  bool date1904 = false;                   // 1904 date system
};

// Also finds the worksheets named `sheet_names` (exact names; the first
// sheet of each name), at no cost for a name the workbook lacks. A named
// sheet that is not a worksheet, or whose part is missing, is a failure.
Result<WorkbookParts> locate_workbook_parts(ZipArchive& archive,
                                            std::span<const std::string> sheet_names = {});

// The part a relationship `target` of part `source` names: relative to the
// source's folder, or absolute when it starts with "/". "." and ".." resolved;
// no value when ".." climbs above the package root.
std::optional<std::string> resolve_part_name(std::string_view source, std::string_view target);

// The relationships part of `part`: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationships_part_name(std::string_view part);

}  // namespace vt::platform::xlsx
