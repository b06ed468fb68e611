/*
 * Adds up points from four fixed threshold tables into one customer score, and finds the cut-off
 * that a high score must reach. The cut-off is an interpolated quantile, which depends on just two
 * neighbouring scores in ascending order, so scores_at picks those two without a full sort.
 * Nothing is stored between calls.
 */
#include "analysis/score_rfm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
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

// The scores at ascending positions i and i + 1 (the last one when i is
// last). Scores are 0..100 in practice: they are counted, not sorted; other
// values fall back to a partial sort.
std::pair<int, int> scores_at(std::span<const int> scores, size_t i) {
  constexpr int kHighest = 100;
  std::array<size_t, kHighest + 1> count{};
  bool counted = true;
  for (int s : scores) {
    if (s < 0 || s > kHighest) {
      counted = false;
      break;
    }
    ++count[static_cast<size_t>(s)];
  }
  const size_t j = std::min(i + 1, scores.size() - 1);
  if (counted) {
    int at_i = -1, at_j = -1;
    size_t seen = 0;
    // The first value whose running total exceeds a position is the score at that position. For
    // 60, 60, 100 with i = 1, seen is 2 at value 60, so at_i is 60, and 3 at value 100, so at_j is
    // 100.
    for (int v = 0; v <= kHighest && at_j < 0; ++v) {
      seen += count[static_cast<size_t>(v)];
      if (at_i < 0 && seen > i) at_i = v;
      if (seen > j) at_j = v;
    }
    return {at_i, at_j};
  }
  std::vector<int> sorted(scores.begin(), scores.end());
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(i), sorted.end());
  const int a = sorted[i];
  // After nth_element nothing behind position i is smaller than a, so the least element of that
  // tail is the next score in order.
  const int b = j == i ? a : *std::min_element(sorted.begin() + static_cast<ptrdiff_t>(j), sorted.end());
  return {a, b};
}

}  // namespace

int calcular_score_rfm(const Cliente& c) {
  int total = puntos_recencia(c.RecenciaDias) + puntos_compras(c.NumCompras) +
              puntos_tasa(c.ComprasPorAno) + puntos_regularidad(c.Consistencia_);
  return std::clamp(total, 0, 100);
}

double cuantil_085(std::span<const int> scores) {
  const double h = static_cast<double>(scores.size() - 1) * 0.85;
  const double base = std::floor(h);
  const size_t i = static_cast<size_t>(base);
  const double g = h - base;
  const auto [at_i, at_j] = scores_at(scores, i);
  const double a = at_i;
  const double b = at_j;
  // Both forms describe the same line but round differently, so merging them can change the last
  // bit of the result.
  if (g < 0.5) return a + (b - a) * g;
  return b - (b - a) * (1 - g);
}

double umbral_premium(std::span<const int> scores) {
  // The size test also keeps an empty span away from cuantil_085, where size() - 1 would wrap
  // around.
  return scores.size() > 10 ? cuantil_085(scores) : 85.0;
}

}  // namespace vt
