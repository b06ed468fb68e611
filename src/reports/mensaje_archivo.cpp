#include "reports/mensaje_archivo.h"

#include "base/text.h"

namespace vt {

std::string mensaje_recortado(std::string_view texto_caja) {
  return std::string(trim(texto_caja));
}

std::string mensaje_o_sustituto(std::string_view texto_caja) {
  std::string mensaje = mensaje_recortado(texto_caja);
  return mensaje.empty() ? std::string(kSinMensaje) : mensaje;
}

}  // namespace vt
