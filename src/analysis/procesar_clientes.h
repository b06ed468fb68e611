// Customer metrics: folding the purchase table into one record per phone.
#pragma once

#include "analysis/cliente.h"
#include "base/datetime.h"
#include "base/result.h"

namespace vt {

class PurchaseTable;

// Builds the customer table `df_clientes` from the purchase table: one record
// per distinct `Telefono` text (exact bytes, no further normalisation), rows
// in ascending byte order of that text, with the 21 metric fields computed
// against `hoy` (the local date and time, read once by the caller). The
// result is not segmented (segmentado false).
//
// Purchases without a phone (empty, or only blanks) or without a readable
// `UltimaCompra` are left out; dates still held as text are read day first
// (leer_fecha_celda). When nothing is left the table is empty, which is not a
// failure.
//
// Fails only when the table lacks one of the columns Nombre, Apellido,
// Telefono, Correo or UltimaCompra (while it has rows), or holds more rows
// than it can number (over 400 million); the error's message is the
// description the application prints after "Error en
// procesar_datos_clientes: ".
//
// Runs in time linear in the rows (plus sorting the distinct phones) and
// allocates per customer, not per purchase. Uses the index by phone that the
// cleaning leaves with a streamed table (PurchaseTable::phone_index) instead
// of grouping the rows again; builds large tables on two threads.
Result<CustomerTable> procesar_datos_clientes(const PurchaseTable& compras, DateTime hoy);

}  // namespace vt
