#include "campaign/limite_mensaje.h"

#include <cstdint>

#include "base/text.h"

namespace vt {
namespace {

// Spanish groups thousands with a dot: 10.000.
std::string miles(size_t n) {
  std::string text = group_thousands(static_cast<int64_t>(n));
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

}  // namespace

bool mensaje_dentro_del_limite(std::string_view mensaje) {
  // Every character takes at least one byte: most messages need no count.
  return mensaje.size() <= kMaximoCaracteresMensaje ||
         utf8_length(mensaje) <= kMaximoCaracteresMensaje;
}

std::string texto_mensaje_demasiado_largo(size_t caracteres) {
  return "El mensaje tiene " + miles(caracteres) + " caracteres y el máximo es " +
         miles(kMaximoCaracteresMensaje) + ".";
}

}  // namespace vt
