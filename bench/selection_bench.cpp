// The recipient selection and the restricted-numbers filter on 250,000
// customers, what a send and the file exports do before anything is shown.
//
//   selection_bench [customers] [restricted]   default: 250000 100000
//
// The table comes from the benchmark customer generator (ascending phones,
// the four segments mixed at random, 1 to 40 purchases). The selection has
// all four segments ticked and every range from 0 to 0, which the selection
// reads as 0 to 100: every customer is selected. The restricted list holds
// `restricted` cleaned numbers, half of them phones of customers (every
// other one spread evenly over the table) and half numbers no customer has.
//
// Each step runs 31 times on one thread; min, median and max wall times are
// shown. Steps:
//   select  - obtener_datos_filtrados_para_descarga: the full selection,
//             row references into the table in segment order;
//   filter  - filtrar_filas_restringidas: the selection against the list;
//   phones  - filtrar_numeros_restringidos on the selection's phone texts
//             (the same filter over a list of texts; not a target);
//   build   - inserting the list's numbers into an empty set, what a load
//             does once its sheet has been read (not a target).
// Targets (median): select <= 50 ms, filter <= 50 ms. Exits 1 when missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "campaign/seleccion_campana.h"
#include "customer_table_generator.h"
#include "dispatch/numeros_restringidos.h"

namespace vt {
namespace {

struct Timing {
  double min_ms = 0, median_ms = 0, max_ms = 0;
};

Timing time_it(const std::function<void()>& step) {
  std::vector<double> ms;
  for (int i = 0; i < 31; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void print(const char* name, const Timing& t, const std::string& note) {
  std::printf("%-7s min %7.2f ms   median %7.2f ms   max %7.2f ms   %s\n", name, t.min_ms,
              t.median_ms, t.max_ms, note.c_str());
}

NumerosRestringidos restricted_list(const CustomerTable& tabla, size_t count) {
  NumerosRestringidos set;
  set.reserve(count);
  const size_t from_customers = std::min(count / 2, tabla.size());
  for (size_t k = 0; k < from_customers; ++k) {
    set.insert(tabla.rows[k * tabla.size() / from_customers].Telefono);
  }
  for (size_t k = 0; set.size() < count; ++k) set.insert(std::to_string(3100000000ULL + k * 7));
  return set;
}

int run(size_t customers, size_t restricted) {
  const CustomerTable tabla = bench::generate_customer_table(customers);
  FiltrosCampana filtros;
  for (RangoCompras& r : filtros.rangos) r = {0, 0};
  const NumerosRestringidos lista = restricted_list(tabla, restricted);
  std::printf("%zu customers, %zu restricted numbers\n", tabla.size(), lista.size());

  std::vector<uint32_t> seleccion;
  const Timing select =
      time_it([&] { seleccion = obtener_datos_filtrados_para_descarga(tabla, filtros); });
  print("select", select, std::to_string(seleccion.size()) + " rows selected");

  FiltradoRestringidos filtrado;
  const Timing filter =
      time_it([&] { filtrado = filtrar_filas_restringidas(tabla, seleccion, lista); });
  print("filter", filter,
        std::to_string(filtrado.filas.size()) + " kept, " + std::to_string(filtrado.excluidos) +
            " dropped");

  std::vector<std::string> telefonos;
  telefonos.reserve(seleccion.size());
  for (uint32_t fila : seleccion) telefonos.emplace_back(tabla.rows[fila].Telefono.view());
  std::pair<std::vector<std::string>, int64_t> por_texto;
  const Timing phones =
      time_it([&] { por_texto = filtrar_numeros_restringidos(telefonos, lista); });
  print("phones", phones, std::to_string(por_texto.second) + " dropped");

  const std::vector<std::string> numeros(lista.begin(), lista.end());
  const Timing build = time_it([&] {
    NumerosRestringidos set;
    for (const std::string& n : numeros) set.insert(n);
  });
  print("build", build, "");

  const bool met = select.median_ms <= 50 && filter.median_ms <= 50;
  std::printf("%s\n", met ? "targets met (median: select <= 50 ms, filter <= 50 ms)"
                          : "TARGETS MISSED (median: select <= 50 ms, filter <= 50 ms)");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace vt

int main(int argc, char** argv) {
  const size_t customers = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250'000;
  const size_t restricted = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100'000;
  return vt::run(customers, restricted);
}
