/*
 * Checks the cleaning rule through its three entry points: a table of raw texts with the result
 * each must give, cells of several kinds, and a buffer that already holds something.
 */
#include "intake/limpieza_telefono.h"

#include <gtest/gtest.h>

#include "base/cell.h"

namespace vt {
namespace {

// Letters go but digits near them stay: "ext. 2" adds an eleventh digit to the ten before it.
TEST(LimpiarTelefono, KeepsDigitsAndPlusInOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  +57 (300) 123-45-67  ", "+573001234567"},
      {"300.123.4567", "3001234567"},
      {"300 123 4567", "3001234567"},
      {"57+300", "57+300"},
      {"\xC2\xA0"
       "3001234567\t",
       "3001234567"},  // no-break space and tab around
      {"+1 (555) 123-4567", "+15551234567"},
      {"Tel: 300-1234567 ext. 2", "30012345672"},
      {"no tiene", ""},
      {"", ""},
      {"   ", ""},
      {"+", "+"},
      {"\xD9\xA3\xD9\xA0\xD9\xA0", ""},  // Arabic-Indic digits are not ASCII digits
      {"\xE2\x80"
       "3001234567",
       "3001234567"},  // a broken sequence, not a space: its digit stays
  };
  for (const Case& c : cases) EXPECT_EQ(limpiar_telefono(c.in), c.out) << c.in;
}

TEST(LimpiarTelefono, CellsGoThroughTheirTextForm) {
  CellRef number{CellType::kNumber, {}, 3109876543.0, {}};
  EXPECT_EQ(limpiar_telefono(number), "3109876543");  // whole number: digits, no ".0"
  CellRef fraction{CellType::kNumber, {}, 3001234567.5, {}};
  // 3001234567.5 loses just its point, so the half shows as a final 5.
  EXPECT_EQ(limpiar_telefono(fraction), "30012345675");
  CellRef text{CellType::kText, " +57 320 555 0101 ", 0, {}};
  EXPECT_EQ(limpiar_telefono(text), "+573205550101");
  EXPECT_EQ(limpiar_telefono(CellRef{}), "");
}

TEST(LimpiarTelefono, AppendsToAReusedBuffer) {
  // The x, which cleaning would drop, shows that earlier content is left alone.
  std::string buffer = "x";
  limpiar_telefono_en("(300) 1", buffer);
  EXPECT_EQ(buffer, "x3001");
}

}  // namespace
}  // namespace vt
