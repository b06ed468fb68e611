// Fuzzes the .xls reader with the bytes of a workbook stream: the BIFF8
// records an .xls file keeps inside its compound file (whole .xls files
// reach the same reader through xlsx_reader_fuzzer, mostly stopped at the
// compound file's structure).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_sheet_sink.h"
#include "platform/xls_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::platform::fuzzing::SheetSink sink;
  vt::Status read = vt::platform::read_biff_first_sheet(
      std::string_view(reinterpret_cast<const char*>(data), size), sink.callbacks());
  if (read.ok() && !sink.headings_seen) std::abort();  // a read sheet always has headings
  sink.touch_kept();
  if (!read.ok() && read.error().message.empty()) std::abort();
  return 0;
}
