/*
 * Checks the arithmetic that divides 100 places among four segments, with no window involved. The
 * tests follow the data: a split made from the ticks, one entry's text read as a number, four
 * entries checked together, and percentages turned into the rows to send. Arrays of four are in
 * the order Activos, Recurrentes, Inactivos, Premium. The last two tests build their customers
 * with a helper that keeps the table's rows grouped by segment.
 */
#include "dispatch/distribucion.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vt {
namespace {

using S = Segmento;

TEST(DistribucionAutomatica, EvenSplitWithTheRestToTheFirstTicked) {
  // Whole percentages cannot split 100 in three, so 100 / 3 gives 33 each and the 1 left over goes
  // to the first ticked segment: 34, 33, 33. Unticked segments stay at 0.
  struct Case {
    std::array<bool, 4> ticks;
    PorcentajesDistribucion expected;
  } cases[] = {
      {{true, false, false, false}, {100, 0, 0, 0}},
      {{false, false, false, true}, {0, 0, 0, 100}},
      {{true, false, true, false}, {50, 0, 50, 0}},
      {{false, true, true, true}, {0, 34, 33, 33}},
      {{true, true, true, false}, {34, 33, 33, 0}},
      {{true, true, true, true}, {25, 25, 25, 25}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calcular_distribucion_automatica(c.ticks), c.expected);
  }
  // With nothing ticked there is no split at all: the result is an empty optional, not four zeros.
  EXPECT_FALSE(calcular_distribucion_automatica({false, false, false, false}));
}

TEST(LeerPorcentaje, WholeNumbersWithSignAndBlanks) {
  struct Case {
    const char* text;
    // An empty optional marks text that is refused. Blank text is not refused but reads as 0, and
    // a number too long for int64_t is held at the maximum, so it still counts as a number.
    std::optional<int64_t> expected;
  } cases[] = {
      {"25", 25},    {" 25 ", 25},   {"+25", 25},     {"-50", -50},   {"", 0},
      {"   ", 0},    {"007", 7},     {"abc", {}},     {"2.5", {}},    {"25%", {}},
      {"+", {}},     {"- 5", {}},    {"1e2", {}},     {"٣", {}},
      {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(leer_porcentaje(c.text), c.expected) << c.text;
}

TEST(LeerDistribucion, ChecksNumbersThenRangeThenTotal) {
  using E = std::array<std::optional<std::string>, 4>;
  struct Case {
    // An entry without a value is a segment with no row in the window. An empty string is
    // different: it is a shown row that counts as 0.
    E entries;
    std::optional<std::string> error;
    PorcentajesDistribucion expected;
  } cases[] = {
      {{"25", "25", "25", "25"}, {}, {25, 25, 25, 25}},
      // Only shown rows count: three rows at 25 are 75.
      {{"25", "25", "25", {}}, "La suma debe ser 100% (actual: 75%)", {}},
      {{"abc", "25", "25", "25"}, "Los valores deben ser números válidos", {}},
      {{"", "100", {}, {}}, {}, {0, 100, 0, 0}},
      // Meaningless once the percentages count, though they add up to 100.
      {{"150", "-50", {}, {}}, "Cada porcentaje debe estar entre 0 y 100", {}},
      {{"101", "0", "0", "0"}, "Cada porcentaje debe estar entre 0 y 100", {}},
      {{"50", "50", "0", "1"}, "La suma debe ser 100% (actual: 101%)", {}},
  };
  for (const Case& c : cases) {
    const LecturaDistribucion r = leer_distribucion(c.entries);
    EXPECT_EQ(r.error, c.error);
    // Percentages are compared only on success; beside an error their content is left open.
    if (!c.error) {
      EXPECT_EQ(r.porcentajes, c.expected);
    }
  }
}

// A segmented table with `n` rows of each segment, grouped by segment in the
// order given, and the selection over it in table order.
struct Tabla {
  CustomerTable tabla;
  std::vector<uint32_t> filas;
  Tabla(std::initializer_list<std::pair<S, int>> grupos) {
    tabla.segmentado = true;
    for (const auto& [s, n] : grupos) {
      for (int i = 0; i < n; ++i) {
        Cliente c;
        c.Telefono = std::to_string(3000000000LL + static_cast<int64_t>(tabla.size()));
        c.Segmento_ = s;
        tabla.rows.push_back(c);
      }
    }
    // Sized once the last row is in, then filled 0, 1, 2 and so on: the selection is the whole
    // table.
    filas.resize(tabla.size());
    std::iota(filas.begin(), filas.end(), 0u);
  }
  // How many of `rows` belong to each segment.
  std::array<int, 4> cuenta(const std::vector<uint32_t>& rows) const {
    std::array<int, 4> n{};
    for (uint32_t r : rows) ++n[indice(tabla.rows[r].Segmento_)];
    return n;
  }
};

TEST(AplicarDistribucion, EachSegmentGetsItsShareAndTheRestSpillsOverToSegmentsAboveZero) {
  struct Case {
    const char* why;
    Tabla t;
    PorcentajesDistribucion pct;
    // In the second case Activos get their 50, Recurrentes have only 20 for theirs, and the 30
    // places left go to Activos, making 80. In the fourth, Recurrentes give 30 and Premium 10;
    // Activos are at 0, so 60 places stay empty.
    std::array<int, 4> expected;
  } cases[] = {
      {"shares met", Tabla{{S::kActivos, 60}, {S::kRecurrentes, 60}, {S::kPremium, 60}},
       {50, 30, 0, 20}, {50, 30, 0, 20}},
      {"a segment too small for its share",
       Tabla{{S::kActivos, 130}, {S::kRecurrentes, 20}}, {50, 50, 0, 0}, {80, 20, 0, 0}},
      {"the spill-over skips the segments set to 0, and the send is smaller",
       Tabla{{S::kActivos, 130}, {S::kRecurrentes, 30}, {S::kPremium, 10}}, {0, 0, 0, 100},
       {0, 0, 0, 10}},
      {"only the segments above 0 share what is left",
       Tabla{{S::kActivos, 130}, {S::kRecurrentes, 30}, {S::kPremium, 10}}, {0, 50, 0, 50},
       {0, 30, 0, 10}},
      {"a segment set to 0 stays out when the others suffice",
       Tabla{{S::kActivos, 200}, {S::kInactivos, 150}}, {0, 0, 100, 0}, {0, 0, 100, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> rows = aplicar_distribucion(c.t.tabla, c.t.filas, c.pct, 100);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << c.why;  // selection order
    EXPECT_EQ(c.t.cuenta(rows), c.expected) << c.why;
  }
}

TEST(AplicarDistribucion, TakesEachSegmentsFirstRowsAndKeepsSelectionOrder) {
  // Selection order is not table order here: Premium rows come first.
  Tabla t{{S::kActivos, 110}, {S::kPremium, 5}};
  std::vector<uint32_t> filas(t.filas.begin() + 110, t.filas.end());
  filas.insert(filas.end(), t.filas.begin(), t.filas.begin() + 110);
  // Premium has 5 rows for 40 places, so 35 pass to Activos: 60 + 35 = 95, which is rows 0 to 94.
  const std::vector<uint32_t> rows = aplicar_distribucion(t.tabla, filas, {60, 0, 0, 40}, 100);
  ASSERT_EQ(rows.size(), 100u);
  // The 5 Premium rows (short of 40 places), then Activos 0..94 in order.
  EXPECT_EQ(std::vector<uint32_t>(rows.begin(), rows.begin() + 5),
            (std::vector<uint32_t>{110, 111, 112, 113, 114}));
  EXPECT_EQ(rows[5], 0u);
  EXPECT_EQ(rows.back(), 94u);
}

}  // namespace
}  // namespace vt
