#include "dispatch/normalizacion_telefono.h"

#include <algorithm>

#include "intake/limpieza_telefono.h"

namespace vt {
namespace {

constexpr size_t kDigitosNacionales = 10;

size_t contar_digitos(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

bool empieza_por(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::string> normalize_phone_number(std::optional<std::string_view> telefono) {
  if (!telefono) return std::nullopt;
  // The cleaning rule trims first, so a phone of blanks only cleans to "".
  const std::string limpio = limpiar_telefono(*telefono);
  if (limpio.empty()) return std::nullopt;
  if (limpio.size() == kDigitosNacionales && limpio.front() == '3') return "+57" + limpio;
  if (limpio.size() >= kDigitosNacionales && empieza_por(limpio, "57")) return "+" + limpio;
  if (limpio.front() == '+') {
    if (contar_digitos(std::string_view(limpio).substr(1)) >= kDigitosNacionales) return limpio;
    return std::nullopt;
  }
  if (limpio.size() >= kDigitosNacionales) {
    const std::string_view ultimos =
        std::string_view(limpio).substr(limpio.size() - kDigitosNacionales);
    if (ultimos.front() == '3') return "+57" + std::string(ultimos);
  }
  return std::nullopt;
}

bool validar_formato_numero(std::string_view numero) {
  return !numero.empty() && numero.front() == '+' &&
         contar_digitos(numero.substr(1)) >= kDigitosNacionales;
}

}  // namespace vt
