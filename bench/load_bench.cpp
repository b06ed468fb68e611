// The whole load of a purchase workbook and its analysis, against the floor
// of inflating the workbook, with peak memory.
//
//   load_bench [--dir DIR] [--floor-first] [rows ...]   default: 10000 100000 1000000
//   load_bench --generated [rows ...]            rows made in memory, no workbook
//
// Workbooks (shared strings and inline strings, from the benchmark workbook
// generator) are written once into DIR (default /tmp/vt-bench-workbooks) and
// reused. For each, a fresh child process (spawned, so that its figures are
// its own) reads it once and reports:
//   floor   - the sheet and shared-strings parts inflated with libzip (zlib)
//             on one thread, nothing parsed (best of three, in the child,
//             after the load); the reader itself inflates deflated parts with
//             ISA-L;
//   read    - read_first_sheet feeding every row to PurchaseTableBuilder,
//             which checks the headings and cleans the rows into the purchase
//             table as they arrive, on a thread of its own (what the load does);
//   cust    - procesar_datos_clientes: the customer records (on two threads);
//   segm    - score, segmentation, segment counts and the console summary;
//   total   - read + cust + segm, wall clock; "x floor" is total / floor;
//   cpu     - the child's CPU time for the load (both reader threads);
//   peak    - the child's peak resident set (VmHWM) after the load.
// Each workbook is loaded three times (three children); the fastest is shown.
// The target on 1,000,000 purchase rows (~250,000 customers): total within
// 2 x floor, peak under 400 MB.
//
// The load runs first, from a quiet start, as it does in the application once
// the user has picked a file. Measuring the floor first means more than a
// second of one busy core just before the load, and on the two-vCPU virtual
// machines we measure on, that alone slows the threaded load that follows by
// 10-20% (a plain busy loop in its place does the same); --floor-first
// measures in that order all the same.
//
// --generated feeds rows made by a deterministic generator straight to the
// builder (no workbook, no reader), to see the cleaning and analysis alone;
// "feed" is the cost of making the rows; "copy" (not in the total) is one
// copy of the segmented customer table, what handing it over by value costs
// the application. All on one thread, its figures are
// that thread's CPU seconds, which a busy machine disturbs less than wall time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/procesar_clientes.h"
#include "analysis/resumen_segmentacion.h"
#include "analysis/segmentacion.h"
#include "base/cell.h"
#include "inflate_floor.h"
#include "intake/limpieza_compras.h"
#include "measure.h"
#include "platform/workbook.h"
#include "purchase_workbook_generator.h"

namespace vt::bench {
namespace {

constexpr int kRepeats = 3;
const DateTime kHoy = *DateTime::from_civil(2024, 6, 30, 12);

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figures {
  double floor = 0, feed = 0, read = 0, customers = 0, segment = 0, copy = 0, cpu = 0, peak = 0;
  size_t purchases = 0, clients = 0;
  double total() const { return read + customers + segment; }
};

// Customer records, then score and segments, as the analysis chain runs them,
// timed by `now`; with `copy`, then the peak so far and one copy of the table.
template <class Now>
bool analyse(const PurchaseTable& compras, Figures& f, Now now, bool copy = false) {
  double start = now();
  Result<CustomerTable> clientes = procesar_datos_clientes(compras, kHoy);
  f.customers = now() - start;
  if (!clientes) return false;
  start = now();
  ResultadoSegmentacion r = segmentar_tabla_clientes(std::move(*clientes));
  SegmentCounts counts = calcular_estadisticas_segmentos(r.clientes);
  std::string resumen = texto_resumen_segmentacion(r.clientes);
  f.segment = now() - start;
  f.clients = static_cast<size_t>(counts.total);
  if (copy) {
    f.peak = peak_resident_mb();
    start = now();
    CustomerTable copied = r.clientes;
    f.copy = now() - start;
    if (copied.size() != r.clientes.size()) return false;
  }
  return resumen.empty() == r.clientes.empty();
}

// ---- Child: one workbook load --------------------------------------------

int load_once(const std::string& path, bool floor_first) {
  Figures f;
  f.floor = 1e9;
  auto measure_floor = [&] {
    for (int i = 0; i < kRepeats; ++i) f.floor = std::min(f.floor, inflate_floor(path));
  };
  if (floor_first) measure_floor();

  const double cpu_before = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
  std::optional<PurchaseTableBuilder> builder;
  size_t expected_rows = 0;
  platform::SheetCallbacks callbacks;
  SharedTextBlock shared_texts;
  callbacks.on_size_hint = [&](uint64_t rows) { expected_rows = static_cast<size_t>(rows); };
  callbacks.on_shared_texts = [&](SharedTextBlock texts) { shared_texts = std::move(texts); };
  callbacks.on_headings = [&](const std::vector<std::string>& headings) {
    auto started = PurchaseTableBuilder::start(headings, expected_rows, shared_texts);
    if (started) builder.emplace(std::move(*started));
    return builder.has_value();
  };
  callbacks.on_row = [&](std::span<const CellRef> cells) { builder->add_row(cells); };
  double start = wall_seconds();
  Status read = platform::read_first_sheet(path, callbacks);
  if (!read || !builder) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(),
                 read ? "headings" : read.error().message.c_str());
    return 1;
  }
  PurchaseTable compras = std::move(*builder).finish();
  f.read = wall_seconds() - start;
  f.purchases = compras.row_count();
  if (!analyse(compras, f, wall_seconds)) return 1;
  f.cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_before;
  f.peak = peak_resident_mb();
  if (!floor_first) measure_floor();
  std::printf("%.6f %.6f %.6f %.6f %.6f %.1f %zu %zu\n", f.floor, f.read, f.customers, f.segment,
              f.cpu, f.peak, f.purchases, f.clients);
  return 0;
}

bool spawn_load(const std::string& path, bool floor_first, Figures& f) {
  const std::optional<std::string> out =
      run_self(floor_first ? "--load-floor-first" : "--load", path);
  return out &&
         std::sscanf(out->c_str(), "%lf %lf %lf %lf %lf %lf %zu %zu", &f.floor, &f.read,
                     &f.customers, &f.segment, &f.cpu, &f.peak, &f.purchases, &f.clients) == 8;
}

int run_workbooks(const std::string& dir, const std::vector<int64_t>& sizes, bool floor_first) {
  std::filesystem::create_directories(dir);
  std::printf("%9s %7s %9s %7s %7s %7s %7s %7s %7s %7s %8s\n", "rows", "strings", "customers",
              "floor", "read", "cust", "segm", "total", "x floor", "cpu", "peak MB");
  bool met = true;
  for (int64_t rows : sizes) {
    for (StringStorage storage : {StringStorage::kShared, StringStorage::kInline}) {
      const std::string path =
          dir + "/purchases_" + std::to_string(rows) + "_" + storage_name(storage) + "_v1.xlsx";
      if (!std::filesystem::exists(path)) {
        Status written = write_purchase_workbook(path, {rows, storage, 1});
        if (!written) {
          std::fprintf(stderr, "%s\n", written.error().message.c_str());
          return 1;
        }
      }
      Figures best;
      for (int i = 0; i < kRepeats; ++i) {
        Figures f;
        if (!spawn_load(path, floor_first, f)) {
          std::fprintf(stderr, "the load failed on %s\n", path.c_str());
          return 1;
        }
        if (i == 0 || f.total() < best.total()) best = f;
      }
      const double ratio = best.total() / best.floor;
      std::printf("%9lld %7s %9zu %7.3f %7.3f %7.3f %7.3f %7.3f %7.2f %7.3f %8.1f\n",
                  static_cast<long long>(rows), storage_name(storage), best.clients, best.floor,
                  best.read, best.customers, best.segment, best.total(), ratio, best.cpu,
                  best.peak);
      std::fflush(stdout);
      if (rows >= 1000000 && (ratio > 2 || best.peak >= 400)) met = false;
    }
  }
  std::printf("%s\n", met ? "targets met (1,000,000 rows: total <= 2 x floor, peak < 400 MB)"
                          : "TARGETS MISSED (1,000,000 rows: total <= 2 x floor, peak < 400 MB)");
  return 0;
}

// ---- Rows made in memory ----------------------------------------------------

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Purchase rows one at a time into reused buffers, as a reader delivers them:
// about four purchases per customer, phones as numbers and as text with
// blanks, dates as date cells and as dd/mm/YYYY text.
class RowSource {
 public:
  explicit RowSource(size_t rows) : customers_(std::max<size_t>(1, rows / 4)) {}

  static std::vector<std::string> headings() {
    return {"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"};
  }

  const std::array<CellRef, 5>& row(size_t i) {
    static const char* kNombres[] = {"José",   "María", "Ana",  "Luis",      "Carlos", "Lucía",
                                     "Andrés", "Sofía", "Juan", "Valentina", "Ñusta",  "Camilo"};
    static const char* kApellidos[] = {"García", "Núñez",    "López", "Pérez",     "Rodríguez",
                                       "Gómez",  "Martínez", "Peña",  "Hernández", "Díaz"};
    const uint64_t h = mix(i);
    const uint64_t k = h % customers_;
    cells_[0] = text(kNombres[k % std::size(kNombres)]);
    cells_[1] = text(kApellidos[(k / 12) % std::size(kApellidos)]);
    const uint64_t phone = 3000000000ull + k * 37;
    if (k % 2 == 0) {
      cells_[2] = CellRef{CellType::kNumber, {}, static_cast<double>(phone), {}};
    } else {
      std::snprintf(phone_, sizeof phone_, " %llu ", static_cast<unsigned long long>(phone));
      phone_[4] = ' ';
      cells_[2] = text(phone_);
    }
    std::snprintf(mail_, sizeof mail_, "cliente%llu@ejemplo.com",
                  static_cast<unsigned long long>(k));
    cells_[3] = text(mail_);
    const int64_t day = days_from_civil(2022, 1, 1) + static_cast<int64_t>((h >> 20) % 900);
    if (i % 2 == 0) {
      const int64_t second = static_cast<int64_t>((h >> 40) % 86400);
      cells_[4] = CellRef{CellType::kDateTime, {}, 0, DateTime::from_seconds(day * 86400 + second)};
    } else {
      const CivilDate d = civil_from_days(day);
      std::snprintf(date_, sizeof date_, "%02d/%02d/%04d", d.day, d.month, d.year);
      cells_[4] = text(date_);
    }
    return cells_;
  }

 private:
  static CellRef text(std::string_view t) { return CellRef{CellType::kText, t, 0, {}}; }

  size_t customers_;
  std::array<CellRef, 5> cells_;
  char phone_[32];
  char mail_[48];
  char date_[16];
};

int run_generated(const std::vector<int64_t>& sizes) {
  std::printf("%9s %9s %7s %7s %7s %7s %7s %7s %8s\n", "rows", "customers", "feed", "clean", "cust",
              "segm", "total", "copy", "peak MB");
  for (int64_t rows : sizes) {
    std::fflush(stdout);
    const pid_t pid = fork();  // the parent holds next to nothing: VmHWM stays the child's
    if (pid == 0) {
      Figures f;
      RowSource source(static_cast<size_t>(rows));
      auto now = [] { return cpu_seconds(CLOCK_THREAD_CPUTIME_ID); };
      double start = now();
      size_t bytes = 0;
      for (int64_t i = 0; i < rows; ++i) bytes += source.row(i)[3].text.size();
      f.feed = now() - start;
      start = now();
      auto builder = PurchaseTableBuilder::start(RowSource::headings());
      for (int64_t i = 0; i < rows; ++i) builder->add_row(source.row(i));
      PurchaseTable compras = std::move(*builder).finish();
      f.read = now() - start;
      if (bytes == 0 || !analyse(compras, f, now, true)) _exit(1);
      std::printf("%9lld %9zu %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %8.1f\n",
                  static_cast<long long>(rows), f.clients, f.feed, f.read, f.customers, f.segment,
                  f.total(), f.copy, f.peak);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
  using namespace vt::bench;
  if (argc == 3 && std::string(argv[1]) == "--load") return load_once(argv[2], false);
  if (argc == 3 && std::string(argv[1]) == "--load-floor-first") return load_once(argv[2], true);
  std::string dir = "/tmp/vt-bench-workbooks";
  bool generated = false, floor_first = false;
  std::vector<int64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--generated") {
      generated = true;
    } else if (arg == "--floor-first") {
      floor_first = true;
    } else {
      sizes.push_back(std::atoll(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  return generated ? run_generated(sizes) : run_workbooks(dir, sizes, floor_first);
}
