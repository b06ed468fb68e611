// Fuzzes the whole reader with the bytes of a workbook file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_sheet_sink.h"
#include "platform/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::platform::fuzzing::SheetSink sink;
  vt::Status read = vt::platform::read_first_sheet_from_memory(
      std::string_view(reinterpret_cast<const char*>(data), size), sink.callbacks());
  if (read.ok() && !sink.headings_seen) std::abort();  // a read sheet always has headings
  sink.touch_kept();
  if (!read.ok() && read.error().message.empty()) std::abort();
  return 0;
}
