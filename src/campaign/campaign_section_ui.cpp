// The campaign card. (Being built: the bodies below are filled in next.)
#include "app/retention_fidelity_app.h"

namespace vt::app {
void RetentionFidelityApp::create_campaign_section_mejorada(const std::string&) {}
void RetentionFidelityApp::mostrar_descripcion_estrategia() {}
void RetentionFidelityApp::aplicar_ponderacion_estrategia(const std::string&) {}
void RetentionFidelityApp::sugerir_estrategia() {}
void RetentionFidelityApp::actualizar_boton_envio() {}
void RetentionFidelityApp::dibujar_grafico_distribucion() {}
void RetentionFidelityApp::actualizar_checkbuttons_segmentos() {}
}  // namespace vt::app
