// Fuzzes the XML side of the reader: the input holds the sheet, shared
// strings, styles and workbook-properties parts, split by kPartSeparator, and
// is packed into a (stored) workbook, so mutations reach the XML scanner and
// the part handlers instead of dying on the zip checksums.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_sheet_sink.h"
#include "parts_input.h"
#include "platform/testing/zip_builder.h"
#include "platform/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vt::platform;
  std::vector<std::string> parts =
      fuzzing::split_parts(std::string_view(reinterpret_cast<const char*>(data), size));
  testing::XlsxParts xlsx;
  xlsx.sheet = parts[0].empty() ? std::string("<worksheet/>") : parts[0];
  xlsx.shared_strings = parts[1];
  xlsx.styles = parts[2];
  xlsx.workbook_pr = parts[3];
  std::vector<testing::ZipEntry> entries = testing::xlsx_entries(xlsx);
  for (testing::ZipEntry& entry : entries) entry.stored = true;
  const std::string bytes = testing::make_zip(entries);

  fuzzing::SheetSink sink;
  vt::Status read = read_first_sheet_from_memory(bytes, sink.callbacks());
  if (read.ok() && !sink.headings_seen) std::abort();
  sink.touch_kept();
  return 0;
}
