#include "dispatch/numeros_restringidos.h"

#include <algorithm>

#include "intake/limpieza_telefono.h"

namespace vt {
namespace {

// True when the cleaning rule would leave `telefono` as it is: customer
// phones are stored cleaned, so most lookups need no cleaning at all.
bool ya_limpio(std::string_view telefono) {
  return std::all_of(telefono.begin(), telefono.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '+'; });
}

// Whether the cleaned form of `telefono` is restricted; `buffer` is scratch.
bool restringido(std::string_view telefono, const NumerosRestringidos& restringidos,
                 std::string& buffer) {
  if (ya_limpio(telefono)) return restringidos.contains(telefono);
  buffer.clear();
  limpiar_telefono_en(telefono, buffer);
  return restringidos.contains(std::string_view(buffer));
}

}  // namespace

std::pair<std::vector<std::string>, int64_t> filtrar_numeros_restringidos(
    const std::vector<std::string>& telefonos, const NumerosRestringidos& restringidos) {
  if (restringidos.empty()) return {telefonos, 0};
  std::pair<std::vector<std::string>, int64_t> out;
  out.first.reserve(telefonos.size());
  std::string buffer;
  for (const std::string& telefono : telefonos) {
    if (restringido(telefono, restringidos, buffer)) {
      ++out.second;
    } else {
      out.first.push_back(telefono);
    }
  }
  return out;
}

FiltradoRestringidos filtrar_filas_restringidas(const CustomerTable& tabla,
                                                std::span<const uint32_t> filas,
                                                const NumerosRestringidos& restringidos) {
  FiltradoRestringidos out;
  if (restringidos.empty()) {
    out.filas.assign(filas.begin(), filas.end());
    return out;
  }
  out.filas.reserve(filas.size());
  std::string buffer;
  for (uint32_t fila : filas) {
    if (restringido(tabla.rows[fila].Telefono, restringidos, buffer)) {
      ++out.excluidos;
    } else {
      out.filas.push_back(fila);
    }
  }
  return out;
}

std::optional<size_t> columna_telefonos(const std::vector<std::string>& headings) {
  for (std::string_view nombre : {"Teléfono", "Telefono", "teléfono", "telefono"}) {
    auto it = std::find(headings.begin(), headings.end(), nombre);
    if (it != headings.end()) return static_cast<size_t>(it - headings.begin());
  }
  return std::nullopt;
}

}  // namespace vt
