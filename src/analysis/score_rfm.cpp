#include "analysis/score_rfm.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vt {
namespace {

int puntos_recencia(int64_t dias) {
  if (dias <= 7) return 40;
  if (dias <= 30) return 30;
  if (dias <= 90) return 20;
  if (dias <= 180) return 10;
  return 0;
}

int puntos_compras(int64_t n) {
  if (n >= 10) return 30;
  if (n >= 5) return 20;
  if (n >= 3) return 15;
  if (n >= 2) return 10;
  return 5;
}

int puntos_tasa(double por_ano) {
  if (por_ano >= 12) return 30;
  if (por_ano >= 6) return 20;
  if (por_ano >= 3) return 15;
  if (por_ano >= 1) return 10;
  return 5;
}

int puntos_regularidad(Consistencia c) {
  switch (c) {
    case Consistencia::kAlta:
      return 10;
    case Consistencia::kMedia:
      return 5;
    case Consistencia::kBaja:
      return 0;
  }
  return 0;
}

}  // namespace

int calcular_score_rfm(const Cliente& c) {
  int total = puntos_recencia(c.RecenciaDias) + puntos_compras(c.NumCompras) +
              puntos_tasa(c.ComprasPorAno) + puntos_regularidad(c.Consistencia_);
  return std::clamp(total, 0, 100);
}

double cuantil_085(std::span<const int> scores) {
  std::vector<int> sorted(scores.begin(), scores.end());
  std::sort(sorted.begin(), sorted.end());
  const double h = static_cast<double>(sorted.size() - 1) * 0.85;
  const double base = std::floor(h);
  const size_t i = static_cast<size_t>(base);
  const double g = h - base;
  const double a = sorted[i];
  const double b = sorted[std::min(i + 1, sorted.size() - 1)];
  if (g < 0.5) return a + (b - a) * g;
  return b - (b - a) * (1 - g);
}

double umbral_premium(std::span<const int> scores) {
  return scores.size() > 10 ? cuantil_085(scores) : 85.0;
}

}  // namespace vt
