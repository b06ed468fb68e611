#include "reports/informe_envio.h"

namespace vt {

const std::array<std::string, 6> kColumnasInforme = {"#",        "Nombre",  "Teléfono",
                                                     "Segmento", "Compras", "Score RFM"};

std::vector<std::array<std::string, 6>> filas_informe_envio(
    const std::vector<std::string>& telefonos, const std::vector<Cliente>& clientes) {
  std::vector<std::array<std::string, 6>> filas;
  filas.reserve(telefonos.size());
  for (size_t i = 0; i < telefonos.size(); ++i) {
    std::array<std::string, 6>& fila = filas.emplace_back();
    fila[0] = std::to_string(i + 1);
    fila[2] = telefonos[i];
    if (i < clientes.size()) {
      const Cliente& c = clientes[i];
      fila[1] = c.NombreCompleto;
      fila[3] = std::string(segmento_nombre(c.Segmento_));
      fila[4] = std::to_string(c.NumCompras);
      fila[5] = std::to_string(c.ScoreRFM);
    } else {
      fila[1] = "N/A";
      fila[3] = "N/A";
      fila[4] = "0";
      fila[5] = "0";
    }
  }
  return filas;
}

std::string texto_fecha_informe(DateTime ahora) {
  return "📅 Fecha de generación: " + ahora.format("%d/%m/%Y %H:%M");
}

}  // namespace vt
