// Fuzzes the sheet handler's fast path against the scanner: the sheet part of
// an input in xlsx_parts_fuzzer's format (whose shared strings and styles
// parts, when they read, give the texts and the styles) is read whole, where
// rows of the usual shape are taken at once, and one byte at a time, where
// no row is ever whole and the scanner reads everything itself. Both must
// give the same rows and fail the same way at the same place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parts_input.h"
#include "platform/testing/feed_in_pieces.h"
#include "platform/testing/sheet_outcome.h"
#include "platform/testing/zip_builder.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/zip_archive.h"

namespace {

using namespace vt;
using namespace vt::platform;
using namespace vt::platform::xlsx;

SharedStrings shared_strings(std::string_view part) {
  SharedStrings strings;
  SharedStringsHandler handler(strings);
  XmlScanner<SharedStringsHandler> scanner(handler);
  if (!part.empty() && testing::feed_in_pieces(scanner, part, part.size())) return strings;
  return SharedStrings();
}

CellStyles cell_styles(const std::string& part) {
  if (part.empty()) return CellStyles();
  testing::XlsxParts xlsx;
  xlsx.styles = part;
  const std::string bytes = testing::make_xlsx(xlsx);  // the archive reads it in place
  Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
  if (!archive) return CellStyles();
  std::optional<uint64_t> index = archive->find("xl/styles.xml");
  if (!index) return CellStyles();
  Result<CellStyles> styles = CellStyles::read(*archive, *index);
  return styles ? std::move(*styles) : CellStyles();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = vt::platform::fuzzing::split_parts(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const SharedStrings strings = shared_strings(parts[1]);
  const CellStyles styles = cell_styles(parts[2]);
  const std::string& sheet = parts[0];
  if (sheet.empty()) return 0;
  if (testing::read_sheet(sheet, sheet.size(), strings, styles) !=
      testing::read_sheet(sheet, 1, strings, styles)) {
    std::abort();
  }
  return 0;
}
