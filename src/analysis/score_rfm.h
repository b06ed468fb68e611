// The RFM score of a customer and the Premium threshold over all scores.
#pragma once

#include <span>

#include "analysis/cliente.h"

namespace vt {

// Recency, purchase count, yearly rate and regularity points added up and
// limited to 0..100 (in practice 10..100). Reads RecenciaDias, NumCompras,
// ComprasPorAno and Consistencia; a negative recency earns the most points.
int calcular_score_rfm(const Cliente& cliente);

// The linear 0.85 quantile of `scores` (any order): with the scores sorted
// ascending and h = (n - 1) * 0.85, a and b the scores at floor(h) and
// floor(h) + 1 and g = h - floor(h), a + (b - a) * g when g < 0.5, else
// b - (b - a) * (1 - g). `scores` must not be empty.
double cuantil_085(std::span<const int> scores);

// `umbral_premium`: the 0.85 quantile of the scores with more than 10
// customers, 85 with 10 or fewer.
double umbral_premium(std::span<const int> scores);

}  // namespace vt
