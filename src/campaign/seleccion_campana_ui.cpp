// The campaign's recipients as the send and the file exports take them.
#include "app/retention_fidelity_app.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "campaign/filtros_campana.h"
#include "campaign/seleccion_campana.h"

namespace vt::app {

bool RetentionFidelityApp::leer_rangos_seleccion(FiltrosCampana& filtros) {
  for (ValorRango v : kValoresRango) {
    if (!filtros.ticks[indice(v.segmento)]) continue;  // an unticked range is not read
    const std::optional<int> valor =
        range_var(v.segmento, v.extremo == Extremo::kMaximo)->try_get();
    if (!valor) {
      show_message("error", "Error", "Los valores de compras deben ser números válidos");
      return false;
    }
    valor_en(filtros.rangos, v) = *valor;
  }
  return true;
}

std::vector<uint32_t> RetentionFidelityApp::aplicar_filtros_compras(
    std::span<const uint32_t> filas) {
  FiltrosCampana filtros;
  filtros.ticks = {var_activos->get(), var_recurrentes->get(), var_inactivos->get(),
                   var_premium->get()};
  if (!leer_rangos_seleccion(filtros) || !df_clientes) return {};
  return vt::aplicar_filtros_compras(*df_clientes, filas, filtros);
}

std::vector<uint32_t> RetentionFidelityApp::obtener_datos_filtrados_para_descarga() {
  try {
    if (!df_clientes || df_clientes->empty()) return {};
    const std::array<bool, 4> ticks = {var_activos->get(), var_recurrentes->get(),
                                       var_inactivos->get(), var_premium->get()};
    if (std::none_of(ticks.begin(), ticks.end(), [](bool t) { return t; })) return {};
    if (!df_clientes->segmentado) return {};
    const std::vector<uint32_t> filas = filas_segmentos_marcados(*df_clientes, ticks);
    if (filas.empty()) return {};
    return aplicar_filtros_compras(filas);
  } catch (const std::exception& e) {
    console() << "Error en obtener_datos_filtrados_para_descarga: " << e.what() << std::endl;
    return {};
  }
}

}  // namespace vt::app
