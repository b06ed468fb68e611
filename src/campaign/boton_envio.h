// The send button's label and enabled state.
#pragma once

#include <cstdint>
#include <string>

namespace vt {

// At most this many customers are sent to in one send.
inline constexpr int64_t kMaximoEnvio = 100;

struct EstadoBotonEnvio {
  std::string texto;
  bool habilitado = false;
  friend bool operator==(const EstadoBotonEnvio&, const EstadoBotonEnvio&) = default;
};

// "🚀 ENVIAR POR WHATSAPP A {n} CLIENTES", or above 100 "... A 100 CLIENTES
// (de {audiencia} disponibles)"; enabled only with customers loaded, a live
// audience above 0 and a verified session. Without customers the audience is
// taken as 0.
EstadoBotonEnvio estado_boton_envio(bool hay_clientes, int64_t audiencia, bool sesion_verificada);

}  // namespace vt
