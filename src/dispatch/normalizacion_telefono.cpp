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

bool normalizar_telefono_limpio(std::string_view limpio, std::string& numero) {
  numero.clear();
  if (limpio.empty()) return false;
  if (limpio.size() == kDigitosNacionales && limpio.front() == '3') {
    numero.append("+57").append(limpio);
    return true;
  }
  if (limpio.size() >= kDigitosNacionales && empieza_por(limpio, "57")) {
    numero.append("+").append(limpio);
    return true;
  }
  if (limpio.front() == '+') {
    if (contar_digitos(limpio.substr(1)) < kDigitosNacionales) return false;
    numero.append(limpio);
    return true;
  }
  if (limpio.size() >= kDigitosNacionales) {
    const std::string_view ultimos = limpio.substr(limpio.size() - kDigitosNacionales);
    if (ultimos.front() == '3') {
      numero.append("+57").append(ultimos);
      return true;
    }
  }
  return false;
}

std::optional<std::string> normalize_phone_number(std::optional<std::string_view> telefono) {
  if (!telefono) return std::nullopt;
  // The cleaning rule trims first, so a phone of blanks only cleans to "".
  const std::string limpio = limpiar_telefono(*telefono);
  std::string numero;
  if (!normalizar_telefono_limpio(limpio, numero)) return std::nullopt;
  return numero;
}

bool chat_de_telefono_limpio(std::string_view limpio, std::string& chat) {
  return normalizar_telefono_limpio(limpio, chat) && validar_formato_numero(chat);
}

bool validar_formato_numero(std::string_view numero) {
  return !numero.empty() && numero.front() == '+' &&
         contar_digitos(numero.substr(1)) >= kDigitosNacionales;
}

}  // namespace vt
