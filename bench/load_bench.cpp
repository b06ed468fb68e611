// The whole purchase load and analysis: rows cleaned into the purchase table
// as they arrive, customer records, score and segmentation, with peak memory.
//
// Each size runs in a child process of its own, so the peak resident set it
// reports (VmHWM) belongs to that load alone. Rows come from a deterministic
// in-memory generator (four purchases per customer on average; phones as
// text with blanks and as numbers; dates as date cells and as dd/mm/YYYY
// text). The "feed" column is the cost of producing the rows alone, the floor
// under which no load can go.
//
//   load_bench [rows ...]        default: 10000 100000 1000000
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/procesar_clientes.h"
#include "analysis/resumen_segmentacion.h"
#include "analysis/segmentacion.h"
#include "base/cell.h"
#include "intake/limpieza_compras.h"

namespace vt {
namespace {

// CPU time of the calling thread: on a shared machine it shows the work done
// whatever else runs; wall time is what the user waits.
double thread_cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Thread CPU seconds since construction or the last lap.
class Lap {
 public:
  Lap() : start_(thread_cpu_seconds()) {}
  double lap() {
    double now = thread_cpu_seconds();
    double s = now - start_;
    start_ = now;
    return s;
  }

 private:
  double start_;
};

// Peak resident set of this process, in MiB.
double peak_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Produces purchase rows one at a time into reused buffers, as a reader does.
class RowSource {
 public:
  explicit RowSource(size_t rows) : rows_(rows), customers_(std::max<size_t>(1, rows / 4)) {}

  static std::vector<std::string> headings() {
    return {"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"};
  }

  // The cells of row `i`; valid until the next call.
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
      phone_[4] = ' ';  // "300 1234567"-like: a blank inside
      cells_[2] = text(phone_);
    }
    std::snprintf(mail_, sizeof mail_, "cliente%llu@ejemplo.com",
                  static_cast<unsigned long long>(k));
    cells_[3] = text(mail_);
    const int64_t day = days_from_civil(2022, 1, 1) + static_cast<int64_t>((h >> 20) % 900);
    if (i % 2 == 0) {
      DateTime when = DateTime::from_seconds(day * 86400 + static_cast<int64_t>((h >> 40) % 86400));
      cells_[4] = CellRef{CellType::kDateTime, {}, 0, when};
    } else {
      CivilDate d = civil_from_days(day);
      std::snprintf(date_, sizeof date_, "%02d/%02d/%04d", d.day, d.month, d.year);
      cells_[4] = text(date_);
    }
    return cells_;
  }

  size_t size() const { return rows_; }

 private:
  static CellRef text(std::string_view t) { return CellRef{CellType::kText, t, 0, {}}; }

  size_t rows_;
  size_t customers_;
  std::array<CellRef, 5> cells_;
  char phone_[32];
  char mail_[48];
  char date_[16];
};

struct Figures {
  double feed = 0, clean = 0, customers = 0, segment = 0;
  size_t purchases = 0, clients = 0, table_mib = 0;
};

Figures run(size_t rows) {
  Figures f;
  RowSource source(rows);
  Lap lap;
  size_t bytes = 0;
  for (size_t i = 0; i < source.size(); ++i) bytes += source.row(i)[3].text.size();
  f.feed = lap.lap();
  if (bytes == 0) std::abort();

  auto builder = PurchaseTableBuilder::start(RowSource::headings());
  for (size_t i = 0; i < source.size(); ++i) builder->add_row(source.row(i));
  PurchaseTable compras = std::move(*builder).finish();
  f.clean = lap.lap();
  f.purchases = compras.row_count();
  f.table_mib = compras.memory_bytes() >> 20;

  const DateTime hoy = *DateTime::from_civil(2024, 6, 30, 12);
  Result<CustomerTable> clientes = procesar_datos_clientes(compras, hoy);
  f.customers = lap.lap();
  if (!clientes) std::abort();

  ResultadoSegmentacion r = segmentar_tabla_clientes(std::move(*clientes));
  SegmentCounts counts = calcular_estadisticas_segmentos(r.clientes);
  std::string resumen = texto_resumen_segmentacion(r.clientes);
  f.segment = lap.lap();
  f.clients = static_cast<size_t>(counts.total);
  if (resumen.empty() != r.clientes.empty()) std::abort();
  return f;
}

}  // namespace
}  // namespace vt

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {10'000, 100'000, 1'000'000};

  std::printf("%9s %9s %8s %8s %9s %8s %8s %6s %9s %9s\n", "rows", "kept", "feed s", "clean s",
              "customers", "segm s", "total s", "x feed", "table MiB", "peak MiB");
  for (size_t rows : sizes) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      vt::Figures f = vt::run(rows);
      const double total = f.clean + f.customers + f.segment;
      std::printf("%9zu %9zu %8.3f %8.3f %9.3f %8.3f %8.3f %6.2f %9zu %9.1f\n", rows, f.purchases,
                  f.feed, f.clean, f.customers, f.segment, total, total / f.feed, f.table_mib,
                  vt::peak_mib());
      std::printf("%9s %9zu customers\n", "", f.clients);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
