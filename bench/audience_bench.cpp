// The core work behind a strategy pick and a slider move on 250,000 customers:
// every tick or range write recounts the live audience and relabels the send
// button; presets and slider moves also recompute the chart.
#include <benchmark/benchmark.h>

#include "campaign/audiencia.h"
#include "campaign/boton_envio.h"
#include "campaign/estrategias.h"
#include "campaign/grafico_distribucion.h"
#include "campaign/seleccion_campana.h"
#include "customer_table_generator.h"

namespace vt {
namespace {

const CustomerTable& tabla() { return bench::shared_customer_table(); }

const AudienceIndex& audience_index() {
  static const AudienceIndex idx(tabla());
  return idx;
}

// What one change notification costs: recount, then label and state of the button.
EstadoBotonEnvio refrescar_boton(const AudienceIndex& idx, const FiltrosCampana& f) {
  const AudienciaEnVivo a = calcular_audiencia_en_tiempo_real(idx, f);
  return estado_boton_envio(idx.clientes() > 0, a.total, true);
}

void BM_AudienceIndexBuild(benchmark::State& state) {
  const CustomerTable& t = tabla();
  for (auto _ : state) {
    AudienceIndex idx(t);
    benchmark::DoNotOptimize(idx);
  }
}
BENCHMARK(BM_AudienceIndexBuild)->Unit(benchmark::kMillisecond);

// Weighting (4 clears, the strategy's ticks, one explicit refresh), then the
// preset (8 clamped writes, each refreshing the button), then the chart redraw.
void BM_StrategyPick(benchmark::State& state) {
  const AudienceIndex& idx = audience_index();
  size_t k = 0;
  for (auto _ : state) {
    const std::string_view estrategia = kEstrategias[k++ % 4];
    FiltrosCampana f;
    for (bool& tick : f.ticks) {
      tick = false;
      benchmark::DoNotOptimize(refrescar_boton(idx, f));
    }
    for (Segmento s : segmentos_ponderacion(estrategia)) {
      f.ticks[indice(s)] = true;
      benchmark::DoNotOptimize(refrescar_boton(idx, f));
    }
    benchmark::DoNotOptimize(refrescar_boton(idx, f));
    const RangosCompras preset = *rangos_estrategia(estrategia);
    for (ValorRango v : kValoresRango) {
      valor_en(f.rangos, v) = ajustar_a_limites(v.segmento, leer_valor(preset, v));
      benchmark::DoNotOptimize(refrescar_boton(idx, f));
    }
    const AudienciaEnVivo a = calcular_audiencia_en_tiempo_real(idx, f);
    benchmark::DoNotOptimize(dibujar_grafico_distribucion(a.distribucion));
    benchmark::DoNotOptimize(refrescar_boton(idx, f));
  }
}
BENCHMARK(BM_StrategyPick)->Unit(benchmark::kMicrosecond);

// One slider move: the write's refresh, then the chart with its own refresh.
void BM_SliderMove(benchmark::State& state) {
  const AudienceIndex& idx = audience_index();
  FiltrosCampana f;
  int64_t v = 0;
  for (auto _ : state) {
    f.rangos[indice(Segmento::kActivos)].maximo = ajustar_a_limites(Segmento::kActivos, v++ % 21);
    benchmark::DoNotOptimize(refrescar_boton(idx, f));
    const AudienciaEnVivo a = calcular_audiencia_en_tiempo_real(idx, f);
    benchmark::DoNotOptimize(dibujar_grafico_distribucion(a.distribucion));
    benchmark::DoNotOptimize(refrescar_boton(idx, f));
  }
}
BENCHMARK(BM_SliderMove)->Unit(benchmark::kMicrosecond);

// For contrast: the recipient selection walks the table (send and exports only).
void BM_RecipientSelection(benchmark::State& state) {
  const CustomerTable& t = tabla();
  FiltrosCampana f;
  for (auto _ : state) benchmark::DoNotOptimize(obtener_datos_filtrados_para_descarga(t, f));
}
BENCHMARK(BM_RecipientSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vt

BENCHMARK_MAIN();
