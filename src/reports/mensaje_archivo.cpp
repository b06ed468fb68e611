#include "reports/mensaje_archivo.h"

#include "base/text.h"
#include "campaign/limite_mensaje.h"

namespace vt {
namespace {

// CR LF and lone CR become LF; null characters are dropped.
std::string saltos_uniformes(std::string_view texto) {
  std::string uniforme;
  uniforme.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '\r') {
      uniforme += '\n';
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else if (c != '\0') {
      uniforme += c;
    }
  }
  return uniforme;
}

}  // namespace

std::string mensaje_recortado(std::string_view texto_caja) {
  return std::string(trim(saltos_uniformes(texto_caja)));
}

std::string mensaje_o_sustituto(std::string_view texto_caja) {
  std::string mensaje = mensaje_recortado(texto_caja);
  return mensaje.empty() ? std::string(kSinMensaje) : mensaje;
}

std::optional<std::string> mensaje_demasiado_largo(std::string_view mensaje) {
  if (mensaje_dentro_del_limite(mensaje)) return std::nullopt;
  return texto_mensaje_demasiado_largo(utf8_length(mensaje));
}

}  // namespace vt
