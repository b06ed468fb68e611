/*
 * Checks the point tables on both sides of each step, the limit of 100, and the quantile with its
 * default for small tables. The score tests change one field at a time on a customer with known
 * minimum points, so a wrong total points at one component. The quantile is checked on small
 * hand-computed lists and then against a plain sorting version on random lists.
 */
#include "analysis/score_rfm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vt {
namespace {

// A customer earning 0 + 5 + 5 + 0 = 10 points, the least there is.
Cliente base() {
  Cliente c;
  c.RecenciaDias = 181;
  c.NumCompras = 1;
  c.ComprasPorAno = 0.5;
  c.Consistencia_ = Consistencia::kBaja;
  return c;
}

TEST(CalcularScoreRfm, EachComponentAtItsBoundaries) {
  EXPECT_EQ(calcular_score_rfm(base()), 10);
  struct RecenciaCase {
    int64_t dias;
    int puntos;
  } recencia[] = {{-3, 40}, {0, 40},  {7, 40},   {8, 30},  {30, 30}, {31, 20},
                  {90, 20}, {91, 10}, {180, 10}, {181, 0}, {5000, 0}};
  for (auto [dias, puntos] : recencia) {
    Cliente c = base();
    c.RecenciaDias = dias;
    // The base customer earns nothing for recency, so the row's points come on top of its 10: 8
    // days give 10 + 30 = 40.
    EXPECT_EQ(calcular_score_rfm(c), 10 + puntos) << dias;
  }
  struct ComprasCase {
    int64_t n;
    int puntos;
  } compras[] = {{1, 5}, {2, 10}, {3, 15}, {4, 15}, {5, 20}, {9, 20}, {10, 30}, {250, 30}};
  for (auto [n, puntos] : compras) {
    Cliente c = base();
    c.NumCompras = n;
    // Here the row replaces the 5 points the base earns for its single purchase, leaving 5 from
    // the rate: 10 purchases give 5 + 30 = 35.
    EXPECT_EQ(calcular_score_rfm(c), 5 + puntos) << n;
  }
  struct TasaCase {
    double por_ano;
    // 2.9999999999999996 and 5.999999999999999 are the nearest doubles below 3 and 6, so a
    // comparison with a tolerance would fail these rows.
    int puntos;
  } tasas[] = {{0, 5},   {0.99, 5},
               {1, 10},  {2.9999999999999996, 10},
               {3, 15},  {5.999999999999999, 15},
               {6, 20},  {11.99, 20},
               {12, 30}, {365, 30}};
  for (auto [por_ano, puntos] : tasas) {
    Cliente c = base();
    c.ComprasPorAno = por_ano;
    EXPECT_EQ(calcular_score_rfm(c), 5 + puntos) << por_ano;
  }
  Cliente media = base();
  media.Consistencia_ = Consistencia::kMedia;
  EXPECT_EQ(calcular_score_rfm(media), 15);
  Cliente alta = base();
  alta.Consistencia_ = Consistencia::kAlta;
  EXPECT_EQ(calcular_score_rfm(alta), 20);
}

TEST(CalcularScoreRfm, TheSumIsLimitedTo100) {
  Cliente c;
  c.RecenciaDias = 0;
  c.NumCompras = 10;
  c.ComprasPorAno = 12;
  c.Consistencia_ = Consistencia::kAlta;
  EXPECT_EQ(calcular_score_rfm(c), 100);  // 110 before the limit
  c.Consistencia_ = Consistencia::kBaja;
  EXPECT_EQ(calcular_score_rfm(c), 100);
  c.NumCompras = 3;  // the best a customer with 3 purchases gets
  c.Consistencia_ = Consistencia::kAlta;
  // 40 + 15 + 30 + 10 = 95, so this total stays under the limit.
  EXPECT_EQ(calcular_score_rfm(c), 95);
}

TEST(UmbralPremium, LinearQuantileAndTheSmallTableDefault) {
  std::vector<int> once = {100, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95};  // any order
  EXPECT_DOUBLE_EQ(cuantil_085(once), 92.5);  // h = 8.5 between 90 and 95
  EXPECT_DOUBLE_EQ(umbral_premium(once), 92.5);

  std::vector<int> diez(once.begin(), once.begin() + 10);
  EXPECT_EQ(umbral_premium(diez), 85.0);  // 10 customers: 85 whatever the scores
  EXPECT_EQ(umbral_premium(std::vector<int>{100}), 85.0);

  std::vector<int> veintiuno;
  for (int i = 21; i >= 1; --i) veintiuno.push_back(i * 4);
  // The sorted values are 4, 8, ..., 84, and index 17 holds 72; with g = 0 the next score has no
  // influence.
  EXPECT_EQ(umbral_premium(veintiuno), 72.0);  // h = 17: the 18th smallest exactly

  EXPECT_EQ(umbral_premium(std::vector<int>(11, 70)), 70.0);

  // g above one half: 15 scores, h = 11.9, between 60 and 100.
  std::vector<int> quince(15, 0);
  for (int i = 0; i < 15; ++i) quince[i] = i <= 11 ? 60 : 100;
  // Indices 0 to 11 hold 60 and the rest 100, so the result is about 100 - 40 * 0.1 = 96.
  EXPECT_DOUBLE_EQ(cuantil_085(quince), 100 - 40 * (1 - (14 * 0.85 - 11)));
  // g below one half: 12 scores, h = 9.35.
  std::vector<int> doce = {0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 70, 100};
  // Index 9 holds 50 and index 10 holds 70, which gives about 50 + 20 * 0.35 = 57.
  EXPECT_DOUBLE_EQ(cuantil_085(doce), 50 + 20 * (11 * 0.85 - 9));
}

TEST(UmbralPremium, SameQuantileAsSortingTheScores) {
  auto by_sorting = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    const double h = static_cast<double>(v.size() - 1) * 0.85;
    const size_t i = static_cast<size_t>(std::floor(h));
    const double g = h - std::floor(h);
    const double a = v[i], b = v[std::min(i + 1, v.size() - 1)];
    return g < 0.5 ? a + (b - a) * g : b - (b - a) * (1 - g);
  };
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    std::vector<int> scores(1 + rng() % 300);
    // Scores as the score gives them, and now and then values it never gives.
    const bool odd = round % 4 == 3;
    // Every fourth round draws from -150 to 249, which makes scores_at leave its counting path as
    // soon as it meets a value outside 0..100.
    for (int& s : scores) s = odd ? static_cast<int>(rng() % 400) - 150 : static_cast<int>(rng() % 101);
    // Exact equality is intended: both sides must use the same arithmetic, not merely agree
    // closely.
    EXPECT_EQ(cuantil_085(scores), by_sorting(scores)) << scores.size();
  }
}

}  // namespace
}  // namespace vt
