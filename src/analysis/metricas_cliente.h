// The metric fields of one customer record from its purchase dates.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/cliente.h"
#include "base/datetime.h"

namespace vt {

// Sets NumCompras, PrimeraCompra, UltimaCompra, RecenciaDias, AntiguedadDias,
// FrecuenciaDias, DesviacionFrecuencia, Consistencia, ComprasPorAno,
// TasaMensual, PeriodoActividadDias, EsNuevo, Compras90Dias, Compras180Dias,
// EsClienteFrecuente and EsClienteConsistente of `c` from the dates of the
// customer's purchases (DateTime::seconds()) in ascending order (at least
// one), against `hoy`. Days are whole days rounded down; real numbers are
// computed in the order that decides the thresholds (6 purchases over 365
// days: 5.999999999999999).
void calcular_metricas(std::span<const int64_t> compras, DateTime hoy, Cliente& c);

}  // namespace vt
