#include "dispatch/distribucion.h"

#include <algorithm>
#include <limits>

#include "base/text.h"

namespace vt {

std::optional<PorcentajesDistribucion> calcular_distribucion_automatica(
    const std::array<bool, 4>& ticks) {
  const int marcados = static_cast<int>(std::count(ticks.begin(), ticks.end(), true));
  if (marcados == 0) return std::nullopt;
  PorcentajesDistribucion reparto{};
  bool primero = true;
  for (Segmento s : kSegmentos) {
    if (!ticks[indice(s)]) continue;
    reparto[indice(s)] = 100 / marcados + (primero ? 100 % marcados : 0);
    primero = false;
  }
  return reparto;
}

std::optional<int64_t> leer_porcentaje(std::string_view texto) {
  texto = trim(texto);
  if (texto.empty()) return 0;
  bool negativo = false;
  if (texto.front() == '+' || texto.front() == '-') {
    negativo = texto.front() == '-';
    texto.remove_prefix(1);
  }
  if (texto.empty()) return std::nullopt;
  constexpr int64_t kTope = std::numeric_limits<int64_t>::max();
  int64_t valor = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digito = c - '0';
    valor = valor > (kTope - digito) / 10 ? kTope : valor * 10 + digito;
  }
  return negativo ? -valor : valor;
}

LecturaDistribucion leer_distribucion(const std::array<std::optional<std::string>, 4>& entradas) {
  LecturaDistribucion out;
  std::array<int64_t, 4> valores{};
  for (size_t i = 0; i < entradas.size(); ++i) {
    if (!entradas[i]) continue;
    const std::optional<int64_t> valor = leer_porcentaje(*entradas[i]);
    if (!valor) {
      out.error = "Los valores deben ser números válidos";
      return out;
    }
    valores[i] = *valor;
  }
  int64_t total = 0;
  for (size_t i = 0; i < entradas.size(); ++i) {
    if (!entradas[i]) continue;
    if (valores[i] < 0 || valores[i] > 100) {
      out.error = "Cada porcentaje debe estar entre 0 y 100";
      return out;
    }
    total += valores[i];
    out.porcentajes[i] = static_cast<int>(valores[i]);
  }
  if (total != 100) {
    out.error = "La suma debe ser 100% (actual: " + std::to_string(total) + "%)";
    out.porcentajes = {};
  }
  return out;
}

std::vector<uint32_t> aplicar_distribucion(const CustomerTable& tabla,
                                           std::span<const uint32_t> filas,
                                           const PorcentajesDistribucion& porcentajes,
                                           int64_t limite) {
  std::array<int64_t, 4> plazas{};
  for (Segmento s : kSegmentos) {
    plazas[indice(s)] = std::max<int64_t>(porcentajes[indice(s)], 0) * limite / 100;
  }
  // Each segment's own places first, then the spill-over in selection order.
  std::vector<bool> elegida(filas.size(), false);
  int64_t elegidas = 0;
  for (size_t i = 0; i < filas.size() && elegidas < limite; ++i) {
    int64_t& libres = plazas[indice(tabla.rows[filas[i]].Segmento_)];
    if (libres > 0) {
      --libres;
      elegida[i] = true;
      ++elegidas;
    }
  }
  // "0%" means none of that segment, whatever places are left.
  for (size_t i = 0; i < filas.size() && elegidas < limite; ++i) {
    if (!elegida[i] && porcentajes[indice(tabla.rows[filas[i]].Segmento_)] > 0) {
      elegida[i] = true;
      ++elegidas;
    }
  }
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(elegidas));
  for (size_t i = 0; i < filas.size(); ++i) {
    if (elegida[i]) out.push_back(filas[i]);
  }
  return out;
}

}  // namespace vt
