// The floor a workbook load is measured against: inflating the parts the
// reader reads, with libzip (zlib), on one thread, parsing nothing.
#pragma once

#include <zip.h>

#include <chrono>
#include <string>
#include <vector>

namespace vt::bench {

// Seconds to inflate the shared strings and the first sheet of the workbook
// at `path`, one after the other, on this thread; -1 when neither part could
// be read.
inline double inflate_floor(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return -1;
  std::vector<char> buffer(256 * 1024);
  const auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
    zip_file_t* file = zip_fopen(archive, part, 0);
    if (file == nullptr) continue;
    for (zip_int64_t n; (n = zip_fread(file, buffer.data(), buffer.size())) > 0;) total += n;
    zip_fclose(file);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  zip_discard(archive);
  return total > 0 ? seconds : -1;
}

}  // namespace vt::bench
