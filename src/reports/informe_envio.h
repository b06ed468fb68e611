// What the send report window shows: its date line and its recipients table.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysis/cliente.h"
#include "base/datetime.h"

namespace vt {

// The recipients table's headings: "#", "Nombre", "Teléfono", "Segmento",
// "Compras", "Score RFM".
extern const std::array<std::string, 6> kColumnasInforme;

// One row per phone, in send order: its position from 1, the customer's
// full name, the phone, segment, purchases and score. Phone i belongs to
// customer i; a phone without a customer row shows "N/A", "N/A", 0 and 0.
// The score is a whole number already and is shown as it is.
std::vector<std::array<std::string, 6>> filas_informe_envio(
    const std::vector<std::string>& telefonos, const std::vector<Cliente>& clientes);

// "📅 Fecha de generación: dd/mm/YYYY HH:MM".
std::string texto_fecha_informe(DateTime ahora);

}  // namespace vt
