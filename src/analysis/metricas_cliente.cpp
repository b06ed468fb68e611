#include "analysis/metricas_cliente.h"

#include <cmath>

namespace vt {
namespace {

DateTime fecha(int64_t seconds) {
  return DateTime::from_seconds(seconds);
}

// whole_days between two dates given as seconds, here where the divisor is
// known: a record takes a dozen of them and more, a load a quarter of a
// million records.
int64_t dias(int64_t from, int64_t to) {
  constexpr int64_t kDay = 86400;
  const int64_t d = to - from;
  return d / kDay - (d % kDay < 0 ? 1 : 0);
}

Consistencia consistencia(size_t gaps, double desviacion) {
  if (gaps == 0) return Consistencia::kBaja;
  if (desviacion < 10) return Consistencia::kAlta;
  if (desviacion < 25) return Consistencia::kMedia;
  return Consistencia::kBaja;
}

// Mean and population standard deviation of the gaps of at least one whole
// day between neighbouring purchases; 0 and 0 without such gaps, the
// deviation 0 with fewer than two.
struct Huecos {
  size_t count = 0;
  double media = 0, desviacion = 0;
};

Huecos huecos_positivos(std::span<const int64_t> compras) {
  Huecos h;
  int64_t sum = 0;
  for (size_t i = 1; i < compras.size(); ++i) {
    const int64_t g = dias(compras[i - 1], compras[i]);
    if (g >= 1) {
      ++h.count;
      sum += g;
    }
  }
  if (h.count == 0) return h;
  h.media = static_cast<double>(sum) / static_cast<double>(h.count);
  if (h.count < 2) return h;
  double squares = 0;
  for (size_t i = 1; i < compras.size(); ++i) {
    const int64_t g = dias(compras[i - 1], compras[i]);
    if (g < 1) continue;
    const double d = static_cast<double>(g) - h.media;
    squares += d * d;
  }
  h.desviacion = std::sqrt(squares / static_cast<double>(h.count));
  return h;
}

}  // namespace

void calcular_metricas(std::span<const int64_t> compras, DateTime hoy, Cliente& c) {
  const int64_t n = static_cast<int64_t>(compras.size());
  c.NumCompras = n;
  c.PrimeraCompra = fecha(compras.front());
  c.UltimaCompra = fecha(compras.back());
  c.RecenciaDias = dias(compras.back(), hoy.seconds());
  c.AntiguedadDias = dias(compras.front(), hoy.seconds());

  const Huecos huecos = huecos_positivos(compras);
  c.FrecuenciaDias = huecos.media;
  c.DesviacionFrecuencia = huecos.desviacion;
  c.Consistencia_ = consistencia(huecos.count, huecos.desviacion);

  // Divide first, then multiply: at the thresholds the rounding of this order
  // decides (6 purchases over 365 days give 5.999999999999999, not 6).
  const double nd = static_cast<double>(n);
  const double antiguedad = static_cast<double>(c.AntiguedadDias);
  c.ComprasPorAno = c.AntiguedadDias > 0 ? nd / antiguedad * 365 : nd * 365;
  c.TasaMensual = c.AntiguedadDias > 30 ? nd / antiguedad * 30 : nd;
  c.PeriodoActividadDias = n > 1 ? dias(compras.front(), compras.back()) : 0;
  c.EsNuevo = c.AntiguedadDias <= 90;
  c.Compras90Dias = 0;
  c.Compras180Dias = 0;
  for (const int64_t p : compras) {
    const int64_t age = dias(p, hoy.seconds());
    c.Compras90Dias += age <= 90;
    c.Compras180Dias += age <= 180;
  }
  c.EsClienteFrecuente = c.ComprasPorAno >= 6;
  c.EsClienteConsistente = c.Consistencia_ != Consistencia::kBaja && n > 2;
}

}  // namespace vt
