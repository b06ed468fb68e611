// The analysis chain on the application's state: customer records, segments,
// counts and the console summary.
#include "app/retention_fidelity_app.h"

#include <exception>
#include <iostream>
#include <ostream>

#include "analysis/procesar_clientes.h"
#include "analysis/resumen_segmentacion.h"
#include "analysis/segmentacion.h"
#include "base/parallel.h"
#include "campaign/audiencia.h"
#include "intake/purchase_table.h"
#include "views/busqueda_clientes.h"

namespace vt::app {

void RetentionFidelityApp::run_analysis_chain() {
  // The records are made on two threads: the other one off this thread's
  // processor (within a load, the load's own KeepProcessor sees to that).
  KeepProcessor keep;
  procesar_datos_clientes();
  segmentar_clientes();
  actualizar_metricas();
  actualizar_tabla_clientes();
  sugerir_estrategia();
}

void RetentionFidelityApp::procesar_datos_clientes() {
  auto empty = std::make_shared<const CustomerTable>();
  clientes_sin_segmentar_.reset();
  if (!df_compras || df_compras->empty()) {
    df_clientes = empty;
    return;
  }
  try {
    Result<CustomerTable> built = vt::procesar_datos_clientes(*df_compras, services.clock->now());
    if (!built.ok()) {
      console() << "Error en procesar_datos_clientes: " << built.error().message << std::endl;
      df_clientes = empty;
      return;
    }
    clientes_sin_segmentar_ = std::make_shared<CustomerTable>(std::move(built).value());
    df_clientes = clientes_sin_segmentar_;
  } catch (const std::exception& e) {
    console() << "Error en procesar_datos_clientes: " << e.what() << std::endl;
    df_clientes = empty;
  }
}

void RetentionFidelityApp::segmentar_clientes() {
  std::shared_ptr<CustomerTable> recien_hechos = std::move(clientes_sin_segmentar_);
  if (!df_clientes || df_clientes->empty()) {
    segmentos_calculados = SegmentCounts{};
    // Nothing is printed; the views still drop the previous data's leftovers
    // (check box counts, table pages, chart) so the window shows zeros.
    audience_index = std::make_shared<const AudienceIndex>();
    search_index = std::make_shared<const CustomerSearchIndex>();
    actualizar_checkbuttons_segmentos();
    inicializar_paginacion();
    dibujar_grafico_distribucion();
    // The chart's redraw at 0 keeps the label's last count; here no customer
    // is left at all, so the label says 0 with the chart.
    reset_audience_label();
    actualizar_boton_envio();
    return;
  }
  // Records just made that only df_clientes and this function hold are handed
  // over; anything else is copied.
  const bool solo_aqui =
      recien_hechos && recien_hechos == df_clientes && df_clientes.use_count() == 2;
  bool almacenada = false;  // the segmented table has replaced df_clientes
  try {
    ResultadoSegmentacion result = segmentar_tabla_clientes(
        solo_aqui ? std::move(*recien_hechos) : CustomerTable(*df_clientes));
    console() << result.consola << std::flush;
    auto segmentados = std::make_shared<const CustomerTable>(std::move(result.clientes));
    // The indexes are made before the table is stored, so that the stored
    // table always comes with indexes of its own. The search keys themselves
    // are built at the first search, if any.
    auto audiencia = std::make_shared<const AudienceIndex>(*segmentados);
    auto busqueda = std::make_shared<const CustomerSearchIndex>(segmentados);
    df_clientes = std::move(segmentados);
    audience_index = std::move(audiencia);
    search_index = std::move(busqueda);
    almacenada = true;
    calcular_estadisticas_segmentos();
    actualizar_checkbuttons_segmentos();
    mostrar_resumen_segmentacion();
    inicializar_paginacion();
    dibujar_grafico_distribucion();
    actualizar_boton_envio();
  } catch (const std::exception& e) {
    console() << "Error en segmentar_clientes: " << e.what() << std::endl;
    std::cerr << "segmentar_clientes: " << e.what() << std::endl;
    segmentos_calculados = SegmentCounts{};
    // A failure in the refreshes keeps the segmented table just stored, with
    // its indexes. One before it leaves the unsegmented table (or none, when
    // its records were handed over), which nothing counts or searches: the
    // indexes of the previous data must not stay behind with it.
    if (!almacenada) {
      if (solo_aqui) df_clientes = std::make_shared<const CustomerTable>();
      audience_index.reset();
      search_index.reset();
    }
  }
}

void RetentionFidelityApp::calcular_estadisticas_segmentos() {
  try {
    segmentos_calculados =
        df_clientes ? vt::calcular_estadisticas_segmentos(*df_clientes) : SegmentCounts{};
  } catch (const std::exception& e) {
    console() << "Error en calcular_estadisticas_segmentos: " << e.what() << std::endl;
    segmentos_calculados = SegmentCounts{};
  }
}

void RetentionFidelityApp::mostrar_resumen_segmentacion() {
  if (!df_clientes || df_clientes->empty()) return;
  try {
    console() << texto_resumen_segmentacion(*df_clientes) << std::flush;
  } catch (const std::exception& e) {
    console() << "Error en mostrar_resumen_segmentacion: " << e.what() << std::endl;
  }
}

}  // namespace vt::app
