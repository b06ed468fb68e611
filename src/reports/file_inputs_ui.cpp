// What the saved files read from the campaign card: the recipients and the
// message.
#include "app/retention_fidelity_app.h"

#include <exception>
#include <ostream>

#include "campaign/filtros_campana.h"
#include "campaign/seleccion_campana.h"
#include "reports/mensaje_archivo.h"

namespace vt::app {

std::vector<uint32_t> RetentionFidelityApp::audiencia_para_archivos() {
  try {
    if (!df_clientes || df_clientes->empty()) return {};
    return vt::obtener_datos_filtrados_para_descarga(*df_clientes, filtros_actuales());
  } catch (const std::exception& e) {
    console() << "Error en obtener_datos_filtrados_para_descarga: " << e.what() << std::endl;
    return {};
  }
}

std::string RetentionFidelityApp::mensaje_recortado_actual() const {
  if (message_text.empty()) return {};
  return mensaje_recortado(tk.call({message_text, "get", "1.0", "end-1c"}));
}

}  // namespace vt::app
