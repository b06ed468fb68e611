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
//   build   - the list's numbers into an empty set all at once
//             (insert_all), what a load does once its sheet has been read
//             (the numbers packed as the reading leaves them);
//   texts   - the same from the numbers' texts (not a target);
//   one by one - the same numbers inserted one at a time (not a target);
//   both    - filtrar_filas_lista_y_registro: the list and the
//             do-not-contact register in one pass, as a send filters, with
//             `restricted` register entries as well (half of them other
//             customers' phones written without their country code, the
//             other half numbers no customer has); "register" is what the
//             register adds: both minus filter (median);
//   read    - reading that register back from its workbook, as a send does
//             before its first question (not a target; the file is written
//             to the temporary folder first).
// Targets (median): select <= 50 ms, filter <= 50 ms, build <= 100 ms,
// register <= 20 ms.
// Exits 1 when missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "campaign/seleccion_campana.h"
#include "customer_table_generator.h"
#include "dispatch/no_contactar.h"
#include "dispatch/numeros_restringidos.h"
#include "measure.h"
#include "platform/registro_no_contactar.h"

namespace vt {
namespace {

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

// Customers' phones other than the list's (shifted by one row), written
// another way (without the country code the table keeps), and numbers no
// customer has.
RegistroNoContactar do_not_contact_register(const CustomerTable& tabla, size_t count) {
  RegistroNoContactar registro;
  const DateTime agregado = *DateTime::from_civil(2024, 3, 5, 10, 0, 0);
  const size_t from_customers = std::min(count / 2, tabla.size());
  for (size_t k = 0; k < from_customers; ++k) {
    const size_t fila = std::min(k * tabla.size() / from_customers + 1, tabla.size() - 1);
    std::string_view telefono = tabla.rows[fila].Telefono.view();
    if (telefono.starts_with("+57")) telefono.remove_prefix(3);
    registro.agregar(std::string(telefono), agregado, kOrigenEscrito, "");
  }
  for (size_t k = 0; registro.size() < count; ++k) {
    registro.agregar(std::to_string(3200000000ULL + k * 7), agregado, "lista.xlsx", "");
  }
  return registro;
}

int run(size_t customers, size_t restricted) {
  const CustomerTable tabla = bench::generate_customer_table(customers);
  FiltrosCampana filtros;
  for (RangoCompras& r : filtros.rangos) r = {0, 0};
  const NumerosRestringidos lista = restricted_list(tabla, restricted);
  std::printf("%zu customers, %zu restricted numbers\n", tabla.size(), lista.size());

  std::vector<uint32_t> seleccion;
  const bench::Timing select =
      bench::time_it([&] { seleccion = obtener_datos_filtrados_para_descarga(tabla, filtros); });
  bench::print_timing("select", select, std::to_string(seleccion.size()) + " rows selected");

  FiltradoRestringidos filtrado;
  const bench::Timing filter =
      bench::time_it([&] { filtrado = filtrar_filas_restringidas(tabla, seleccion, lista); });
  bench::print_timing("filter", filter,
                      std::to_string(filtrado.filas.size()) + " kept, " +
                          std::to_string(filtrado.excluidos) + " dropped");

  std::vector<std::string> telefonos;
  telefonos.reserve(seleccion.size());
  for (uint32_t fila : seleccion) telefonos.emplace_back(tabla.rows[fila].Telefono.view());
  std::pair<std::vector<std::string>, int64_t> por_texto;
  const bench::Timing phones =
      bench::time_it([&] { por_texto = filtrar_numeros_restringidos(telefonos, lista); });
  bench::print_timing("phones", phones, std::to_string(por_texto.second) + " dropped");

  const PackedPhoneList leidos = lista.textos();
  size_t built = 0;
  const bench::Timing build = bench::time_it([&] {
    NumerosRestringidos set;
    set.insert_all(leidos);
    built = set.size();
  });
  bench::print_timing("build", build, std::to_string(built) + " numbers");
  const std::vector<std::string> textos(lista.begin(), lista.end());
  const std::vector<std::string_view> numeros(textos.begin(), textos.end());
  const bench::Timing from_texts = bench::time_it([&] {
    NumerosRestringidos set;
    set.insert_all(numeros);
  });
  bench::print_timing("texts", from_texts, "");
  const bench::Timing one_by_one = bench::time_it([&] {
    NumerosRestringidos set;
    for (std::string_view n : numeros) set.insert(n);
  });
  bench::print_timing("one by one", one_by_one, "");

  const RegistroNoContactar registro = do_not_contact_register(tabla, restricted);
  FiltradoListaYRegistro ambos;
  const bench::Timing both = bench::time_it([&] {
    ambos = filtrar_filas_lista_y_registro(tabla, seleccion, lista, registro.numeros());
  });
  bench::print_timing("both", both,
                      std::to_string(ambos.filas.size()) + " kept, " +
                          std::to_string(ambos.excluidos_lista) + " by the list, " +
                          std::to_string(ambos.excluidos_registro) + " by the register (" +
                          std::to_string(registro.size()) + " entries)");
  const double register_ms = both.median_ms - filter.median_ms;
  std::printf("register adds %.2f ms (median of both minus median of filter)\n", register_ms);

  const std::string ruta = "/tmp/selection_bench_no_contactar.xlsx";
  if (!platform::guardar_registro_no_contactar(ruta, registro)) {
    std::printf("could not write %s\n", ruta.c_str());
    return 1;
  }
  size_t leidas = 0;
  const bench::Timing read = bench::time_it([&] {
    auto leido = platform::leer_registro_no_contactar(ruta);
    leidas = leido ? leido->size() : 0;
  });
  std::remove(ruta.c_str());
  bench::print_timing("read", read, std::to_string(leidas) + " entries read");

  const bool met = select.median_ms <= 50 && filter.median_ms <= 50 &&
                   build.median_ms <= 100 && register_ms <= 20;
  const char* targets =
      "(median: select <= 50 ms, filter <= 50 ms, build <= 100 ms, register <= 20 ms)";
  std::printf("%s %s\n", met ? "targets met" : "TARGETS MISSED", targets);
  return met ? 0 : 1;
}

}  // namespace
}  // namespace vt

int main(int argc, char** argv) {
  const size_t customers = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250'000;
  const size_t restricted = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100'000;
  return vt::run(customers, restricted);
}
