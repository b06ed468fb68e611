// The saved files on 250,000 customers (the text report, a numbers workbook
// of the same shape), and reading the worst drafts of 1 MiB a user could open.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "customer_table_generator.h"
#include "platform/workbook.h"
#include "reports/borrador_campana.h"
#include "reports/informe_clientes.h"

namespace vt {
namespace {

const CustomerTable& tabla() {
  return bench::shared_customer_table();
}

std::vector<uint32_t> todas_las_filas() {
  std::vector<uint32_t> filas(tabla().size());
  for (size_t i = 0; i < filas.size(); ++i) filas[i] = static_cast<uint32_t>(i);
  return filas;
}

void BM_TextReport(benchmark::State& state) {
  const std::vector<uint32_t> filas = todas_las_filas();
  for (auto _ : state) {
    std::string texto = generar_texto_informe(tabla(), filas, filas.size(), "Hola [Nombre]",
                                              {true, true, true, true}, DateTime());
    benchmark::DoNotOptimize(texto);
  }
}
BENCHMARK(BM_TextReport)->Unit(benchmark::kMillisecond);

void BM_NumbersWorkbook(benchmark::State& state) {
  char folder[] = "/tmp/vt-files-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  const std::string path = std::string(folder) + "/numeros.xlsx";
  for (auto _ : state) {
    platform::SheetData hoja{"Sheet1",
                             {"Numero", "Telefono", "Nombre", "Apellido", "NombreCompleto",
                              "Segmento", "NumCompras", "UltimaCompra", "RecenciaDias", "ScoreRFM"},
                             {}};
    int64_t n = 0;
    for (const Cliente& c : tabla().rows) {
      hoja.rows.push_back({++n, std::string(c.Telefono), std::string(c.Nombre),
                           std::string(c.Apellido), std::string(c.NombreCompleto),
                           std::string(segmento_nombre(c.Segmento_)), c.NumCompras, c.UltimaCompra,
                           c.RecenciaDias, static_cast<int64_t>(c.ScoreRFM)});
    }
    platform::SheetData mensaje{"Mensaje", {"Mensaje"}, {{std::string("Hola [Nombre]")}}};
    if (!platform::write_workbook(path, {hoja, mensaje})) state.SkipWithError("write failed");
  }
  unlink(path.c_str());
  rmdir(folder);
}
BENCHMARK(BM_NumbersWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

// 0: an unknown member nested half a million levels deep; 1: 1 MiB of "["
// (broken JSON); 2: a message of 1 MiB (over the limit of characters).
void BM_HostileDraft(benchmark::State& state) {
  const size_t n = kTamanoMaximoBorrador;
  std::string texto;
  switch (state.range(0)) {
    case 0:
      texto = "{\"x\": " + std::string(n / 2 - 8, '[') + std::string(n / 2 - 8, ']') + "}";
      break;
    case 1:
      texto = std::string(n, '[');
      break;
    default:
      texto = "{\"mensaje\": \"" + std::string(n - 20, 'a') + "\"}";
      break;
  }
  for (auto _ : state) {
    Result<BorradorCampana> leido = leer_borrador(texto);
    if (leido) state.SkipWithError("a hostile draft was accepted");
  }
}
BENCHMARK(BM_HostileDraft)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vt

BENCHMARK_MAIN();
