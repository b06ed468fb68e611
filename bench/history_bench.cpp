// Reading the send history back: what "No repetir" does before a send, and
// what the history window does when it opens.
//
//   history_bench [days] [messages]   default: 365 100
//
// Writes, in a temporary folder, one send record a day for `days` days up to
// now, each as the program leaves a whole send: `messages` phones in
// "Enviados" (a time each), empty "Fallidos" and "Inciertos", and "Estado".
// Then times, 31 runs each on one thread (min, median, max wall time):
//   contacts - leer_contactos_recientes over all those days (every record
//              opened), the chats a send leaves out;
//   history  - leer_historial_envios, the whole folder with its counts
//              (not a target).
// Target (median): contacts <= 250 ms. Exits 1 when missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "measure.h"
#include "platform/historial_envios.h"
#include "platform/testing/temp_dir.h"
#include "platform/workbook.h"

namespace vt {
namespace {

constexpr int64_t kDay = 24 * 60 * 60;

bool write_records(const std::string& folder, DateTime now, int days, int messages) {
  for (int d = 0; d < days; ++d) {
    const DateTime start = DateTime::from_seconds(now.seconds() - (d + 1) * kDay + 3600);
    platform::SheetData sent{"Enviados", {"Telefono", "Hora", "Nota"}, {}};
    for (int m = 0; m < messages; ++m) {
      sent.rows.push_back({std::to_string(3000000000LL + d * 1000 + m),
                           DateTime::from_seconds(start.seconds() + 60 * m), std::string()});
    }
    const std::vector<platform::SheetData> sheets = {
        sent,
        {"Fallidos", {"Telefono", "Error", "Hora"}, {}},
        {"Inciertos", {"Telefono", "Motivo", "Hora"}, {}},
        {"Estado",
         {"Estado", "Inicio", "Fin"},
         {{std::string("Terminado"), start, DateTime::from_seconds(start.seconds() + 6000)}}},
    };
    const std::string name = "envio_" + start.format("%Y%m%d_%H%M%S") + ".xlsx";
    Status written = platform::write_workbook(folder + "/" + name, sheets);
    if (!written) {
      std::fprintf(stderr, "%s\n", written.error().message.c_str());
      return false;
    }
  }
  return true;
}

int run(int days, int messages) {
  platform::testing::TempDir dir;
  const DateTime now = *DateTime::from_civil(2025, 6, 1, 12, 0, 0);
  if (!write_records(dir.path().string(), now, days, messages)) return 2;
  std::printf("%d records of %d messages\n", days, messages);

  const DateTime desde = DateTime::from_seconds(now.seconds() - days * kDay);
  platform::ContactosRecientes contactos;
  const bench::Timing contacts = bench::time_it(
      [&] { contactos = platform::leer_contactos_recientes(dir.path().string(), desde); });
  bench::print_timing("contacts", contacts,
                      std::to_string(contactos.registros_leidos) + " records read, " +
                          std::to_string(contactos.chats.size()) + " chats, " +
                          std::to_string(contactos.ilegibles.size()) + " unreadable");

  platform::HistorialEnvios historial;
  const bench::Timing history =
      bench::time_it([&] { historial = platform::leer_historial_envios(dir.path().string()); });
  bench::print_timing("history", history,
                      std::to_string(historial.envios.size()) + " sends listed");

  const bool met = contacts.median_ms <= 250 && contactos.registros_leidos == days &&
                   contactos.ilegibles.empty();
  std::printf("%s\n", met ? "target met (median: contacts <= 250 ms)"
                          : "TARGET MISSED (median: contacts <= 250 ms, every record read)");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace vt

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 365;
  const int messages = argc > 2 ? std::atoi(argv[2]) : 100;
  return vt::run(days, messages);
}
