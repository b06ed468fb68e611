#include "dispatch/numeros_restringidos.h"

#include "intake/limpieza_telefono.h"

namespace vt {

std::pair<std::vector<std::string>, int64_t> filtrar_numeros_restringidos(
    const std::vector<std::string>& telefonos, const NumerosRestringidos& restringidos) {
  if (restringidos.empty()) return {telefonos, 0};
  std::pair<std::vector<std::string>, int64_t> out;
  for (const std::string& telefono : telefonos) {
    if (restringidos.contains(limpiar_telefono(telefono))) {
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
  for (uint32_t fila : filas) {
    if (restringidos.contains(limpiar_telefono(tabla.rows[fila].Telefono))) {
      ++out.excluidos;
    } else {
      out.filas.push_back(fila);
    }
  }
  return out;
}

}  // namespace vt
