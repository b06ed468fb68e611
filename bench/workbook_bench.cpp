// How fast the xlsx reader delivers the rows of purchase workbooks, against
// the floor of inflating the same parts, and how much memory it needs.
//
//   workbook_bench [--dir DIR] [rows ...]     default: 10000 100000 1000000
//   workbook_bench --scan [--formula-column] WORKBOOK
//
// --scan times the scanning alone, on this thread: the shared strings and the
// first sheet inflated into memory first, then scanned from there in pieces
// as the reader gets them, rows delivered to a callback that does nothing
// (best of 15). With --formula-column every row gets one more cell, a
// formula with its value, as workbooks that compute a column carry.
//
// For each size, two workbooks (shared strings, inline strings) are generated
// once into DIR (default /tmp/vt-bench-workbooks) and reused. Then, for each:
//   floor  - the sheet and shared-strings parts inflated with libzip on one
//            thread, nothing parsed (best of three);
//   reader - read_first_sheet delivering every row to a callback that
//            touches each cell (best of three), measured inside a child
//            process that does nothing else;
//   peak   - that child's peak resident set (VmHWM of its own address space,
//            read by the child after the read), so it is the reader's memory
//            plus the bare process, never the generator's or the parent's.
//            (ru_maxrss from wait4 would not do: a spawned child's figure
//            includes the parent's resident set at the time of the spawn.)
//   cpu    - CPU times: the floor's, the reader's (both threads) and its
//            scanning thread's alone. They show the work done whatever else
//            the machine runs (the reader keeps up with inflating when its
//            scanning thread needs no more CPU than the floor); wall time is
//            what the user waits and what the target is about.
// The target: reader <= 1.5 x floor and peak < 300 MB on 1,000,000 rows.
// The first line says how many CPUs two busy threads get on the machine at
// that moment: the reader needs two to overlap inflating and scanning; with
// one, its wall time is the sum of both whatever the code does.
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/cell.h"
#include "measure.h"
#include "platform/sheet_rows.h"
#include "platform/workbook.h"
#include "platform/xlsx/cell_values.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/sheet_part.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/zip_archive.h"
#include "purchase_workbook_generator.h"

namespace vt::bench {
namespace {

constexpr int kRepeats = 5;
constexpr const char* kGeneratorVersion = "v1";

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PartSizes {
  double sheet_mb = 0, strings_mb = 0;
};

// Inflates the parts the reader reads, one after the other, on this thread.
double inflate_floor(const std::string& path, PartSizes& sizes) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return -1;
  std::vector<char> buffer(256 * 1024);
  auto start = std::chrono::steady_clock::now();
  uint64_t totals[2] = {0, 0};
  const char* parts[] = {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
  for (int i = 0; i < 2; ++i) {
    zip_file_t* file = zip_fopen(archive, parts[i], 0);
    if (file == nullptr) continue;
    for (zip_int64_t n; (n = zip_fread(file, buffer.data(), buffer.size())) > 0;) totals[i] += n;
    zip_fclose(file);
  }
  double seconds = seconds_since(start);
  zip_discard(archive);
  sizes.strings_mb = totals[0] / 1e6;
  sizes.sheet_mb = totals[1] / 1e6;
  return seconds;
}

double process_cpu_seconds() {
  return cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
}
double thread_cpu_seconds() {
  return cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
}

double available_parallelism() {
  auto busy = [] {
    const double until = thread_cpu_seconds() + 0.15;
    volatile uint64_t x = 0;
    while (thread_cpu_seconds() < until) x = x + 1;
  };
  const double cpu_before = process_cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  std::thread other(busy);
  busy();
  other.join();
  return (process_cpu_seconds() - cpu_before) / seconds_since(start);
}

// The child's side: read the workbook, print rows, cells and seconds.
int read_once(const char* path) {
  size_t rows = 0, cells = 0, checksum = 0;
  platform::SheetCallbacks callbacks;
  callbacks.on_headings = [](const std::vector<std::string>&) { return true; };
  callbacks.on_row = [&](std::span<const CellRef> row) {
    ++rows;
    for (const CellRef& cell : row) {
      cells += cell.type != CellType::kEmpty;
      checksum += cell.text.size() + static_cast<size_t>(cell.number) + cell.date_time.seconds();
    }
  };
  const double cpu_before = process_cpu_seconds();
  const double scan_before = thread_cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  Status read = platform::read_first_sheet(path, callbacks);
  double seconds = seconds_since(start);
  const double cpu = process_cpu_seconds() - cpu_before;
  const double scan = thread_cpu_seconds() - scan_before;
  if (!read) {
    std::fprintf(stderr, "error: %s\n", read.error().message.c_str());
    return 1;
  }
  std::printf("%zu %zu %.6f %.6f %.6f %.1f %zu\n", rows, cells, seconds, cpu, scan,
              peak_resident_mb(), checksum);
  return 0;
}

// A part of the workbook, inflated whole.
std::string inflated_part(zip_t* archive, const char* name) {
  std::string out;
  zip_file_t* file = zip_fopen(archive, name, 0);
  if (file == nullptr) return out;
  std::vector<char> buffer(256 * 1024);
  for (zip_int64_t n; (n = zip_fread(file, buffer.data(), buffer.size())) > 0;) {
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  zip_fclose(file);
  return out;
}

// Feeds `xml` to the scanner in the reader's pieces, each copied behind the
// headroom the scanner may use into one buffer used again, as the reader's
// buffers are (testing::feed_in_pieces makes a buffer a piece, whose fresh
// memory would be timed with the scanning).
template <class Scanner>
bool scan_in_pieces(Scanner& scanner, const std::string& xml) {
  constexpr size_t kPiece = 256 * 1024, kHeadroom = 4 * 1024;
  std::vector<char> buffer(kHeadroom + kPiece);
  for (size_t at = 0; at < xml.size(); at += kPiece) {
    const size_t n = std::min(kPiece, xml.size() - at);
    std::copy_n(xml.data() + at, n, buffer.data() + kHeadroom);
    if (!scanner.feed(buffer.data() + kHeadroom, n, kHeadroom)) return false;
  }
  return scanner.finish();
}

int scan_only(const char* path, bool formula_column) {
  using namespace platform::xlsx;
  Result<ZipArchive> archive = ZipArchive::open_file(path);
  if (!archive) return 1;
  const std::optional<uint64_t> styles_part = archive->find("xl/styles.xml");
  Result<CellStyles> styles =
      styles_part ? CellStyles::read(*archive, *styles_part) : Result<CellStyles>(CellStyles());
  int error = 0;
  zip_t* zip = zip_open(path, ZIP_RDONLY, &error);
  if (!styles || zip == nullptr) return 1;
  const std::string strings_xml = inflated_part(zip, "xl/sharedStrings.xml");
  std::string sheet_xml = inflated_part(zip, "xl/worksheets/sheet1.xml");
  zip_discard(zip);
  if (formula_column) {
    const std::string cell = "</c><c t=\"str\"><f>A1&amp;B1</f><v>ab</v></c></row>";
    std::string with;
    size_t from = 0;
    for (size_t at; (at = sheet_xml.find("</c></row>", from)) != std::string::npos;) {
      with.append(sheet_xml, from, at - from).append(cell);
      from = at + 10;
    }
    sheet_xml = with.append(sheet_xml, from);
  }
  double best_strings = 1e9, best_sheet = 1e9;
  size_t cells = 0;
  for (int i = 0; i < 15; ++i) {
    SharedStrings strings;
    strings.reserve_for_part(strings_xml.size());
    SharedStringsHandler strings_handler(strings);
    XmlScanner<SharedStringsHandler> strings_scanner(strings_handler);
    auto start = std::chrono::steady_clock::now();
    if (!strings_xml.empty() && !scan_in_pieces(strings_scanner, strings_xml)) return 1;
    best_strings = std::min(best_strings, seconds_since(start));

    platform::SheetCallbacks callbacks;
    cells = 0;
    callbacks.on_headings = [](const std::vector<std::string>&) { return true; };
    callbacks.on_row = [&](std::span<const CellRef> row) { cells += row.size(); };
    platform::SheetRows rows(callbacks);
    SheetHandler sheet_handler(strings, *styles, false, rows, kMaxRows);
    XmlScanner<SheetHandler> sheet_scanner(sheet_handler);
    start = std::chrono::steady_clock::now();
    if (!scan_in_pieces(sheet_scanner, sheet_xml)) {
      std::fprintf(stderr, "error: %s\n", sheet_scanner.error_reason().c_str());
      return 1;
    }
    rows.finish();
    best_sheet = std::min(best_sheet, seconds_since(start));
  }
  std::printf("shared strings %.1f MB: %.2f ms; sheet %.1f MB, %zu cells: %.2f ms (best of 15)\n",
              strings_xml.size() / 1e6, best_strings * 1e3, sheet_xml.size() / 1e6, cells,
              best_sheet * 1e3);
  return 0;
}

struct ChildRun {
  bool ok = false;
  size_t rows = 0, cells = 0;
  double seconds = 0;
  double cpu_seconds = 0;
  double scan_cpu_seconds = 0;  // the calling thread's: scanning and delivering
  double peak_mb = 0;
};

ChildRun run_child(const std::string& path) {
  ChildRun run;
  const std::optional<std::string> out = run_self("--read", path);
  size_t checksum;
  run.ok = out && std::sscanf(out->c_str(), "%zu %zu %lf %lf %lf %lf %zu", &run.rows, &run.cells,
                              &run.seconds, &run.cpu_seconds, &run.scan_cpu_seconds, &run.peak_mb,
                              &checksum) == 7;
  return run;
}

std::string workbook_path(const std::string& dir, int64_t rows, StringStorage storage) {
  return dir + "/purchases_" + std::to_string(rows) + "_" + storage_name(storage) + "_" +
         kGeneratorVersion + ".xlsx";
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
  using namespace vt::bench;
  if (argc == 3 && std::string(argv[1]) == "--read") return read_once(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "--scan") {
    const bool formulas = argc == 4 && std::string(argv[2]) == "--formula-column";
    return scan_only(argv[argc - 1], formulas);
  }

  std::string dir = "/tmp/vt-bench-workbooks";
  std::vector<int64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else {
      sizes.push_back(std::atoll(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  std::filesystem::create_directories(dir);

  std::printf("two busy threads get %.2f CPUs on this machine now\n", available_parallelism());
  std::printf("%9s %7s %8s %9s %9s %9s %9s %9s %7s %9s %9s %8s\n", "rows", "strings", "file MB",
              "sheet MB", "shared MB", "floor s", "floor cpu", "reader s", "ratio", "reader cpu",
              "scan cpu", "peak MB");
  bool all_ok = true;
  for (int64_t rows : sizes) {
    for (StringStorage storage : {StringStorage::kShared, StringStorage::kInline}) {
      const std::string path = workbook_path(dir, rows, storage);
      if (!std::filesystem::exists(path)) {
        vt::Status written = write_purchase_workbook(path, {rows, storage, 1});
        if (!written) {
          std::fprintf(stderr, "%s\n", written.error().message.c_str());
          return 1;
        }
      }
      // Floor and reader runs alternate, so that both meet the same load of
      // the machine; the best of each counts.
      PartSizes parts;
      double floor = 1e9, floor_cpu = 1e9;
      ChildRun best;
      double peak = 0;
      for (int i = 0; i < kRepeats; ++i) {
        const double cpu_before = process_cpu_seconds();
        floor = std::min(floor, inflate_floor(path, parts));
        floor_cpu = std::min(floor_cpu, process_cpu_seconds() - cpu_before);
        ChildRun run = run_child(path);
        if (!run.ok) {
          std::fprintf(stderr, "the reader failed on %s\n", path.c_str());
          return 1;
        }
        if (i == 0 || run.seconds < best.seconds) best = run;
        peak = std::max(peak, run.peak_mb);
      }
      if (best.rows != static_cast<size_t>(rows)) {
        std::fprintf(stderr, "%s: %zu rows read, %lld written\n", path.c_str(), best.rows,
                     static_cast<long long>(rows));
        all_ok = false;
      }
      const double ratio = best.seconds / floor;
      std::printf("%9lld %7s %8.1f %9.1f %9.1f %9.3f %9.3f %9.3f %7.2f %9.3f %9.3f %8.1f\n",
                  static_cast<long long>(rows), storage_name(storage),
                  std::filesystem::file_size(path) / 1e6, parts.sheet_mb, parts.strings_mb, floor,
                  floor_cpu, best.seconds, ratio, best.cpu_seconds, best.scan_cpu_seconds, peak);
      std::fflush(stdout);
      if (rows >= 1000000 && (ratio > 1.5 || peak >= 300)) all_ok = false;
    }
  }
  const bool target_size =
      std::any_of(sizes.begin(), sizes.end(), [](int64_t r) { return r >= 1000000; });
  if (!all_ok) {
    std::printf("TARGETS MISSED\n");
  } else if (target_size) {
    std::printf("targets met (1,000,000 rows: reader <= 1.5 x floor, peak < 300 MB)\n");
  } else {
    std::printf("every row read (the targets apply to 1,000,000 rows)\n");
  }
  return all_ok ? 0 : 1;
}
