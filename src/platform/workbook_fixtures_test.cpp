// The purchase workbooks written by other spreadsheet programs, checked cell
// by cell against what their README says each cell holds.
#include <gtest/gtest.h>

#include "platform/testing/captured_sheet.h"

namespace vt::platform {
namespace {

using testing::CapturedSheet;

constexpr CellType T = CellType::kText;
constexpr CellType N = CellType::kNumber;
constexpr CellType D = CellType::kDateTime;
constexpr CellType E = CellType::kEmpty;

struct ExpectedCell {
  CellType type;
  const char* text;
};

// Nombre, Apellido, Telefono, Correo, UltimaCompra of the 16 rows.
// clang-format off
const ExpectedCell kRows[16][5] = {
    {{T, "Ana"}, {T, "Gómez"}, {T, "3001234567"}, {T, "ana@ejemplo.co"}, {D, "2024-03-05 00:00:00"}},
    {{T, "Ana"}, {T, "Gómez"}, {T, "300 123 4567"}, {T, "ana@ejemplo.co"}, {D, "2024-04-05 14:30:00"}},
    {{T, "  Luis "}, {T, "Pérez"}, {N, "3109876543"}, {T, "luis@ejemplo.co"}, {D, "2024-01-15 00:00:00"}},
    {{T, "Luis"}, {T, "Pérez"}, {N, "3109876543"}, {E, ""}, {T, "05/03/2024"}},
    {{T, "Luis"}, {T, "Pérez"}, {N, "3109876543"}, {T, "luis@ejemplo.co"}, {T, "2024-02-20"}},
    {{E, ""}, {T, "Ruiz"}, {T, "+57 320 555 0101"}, {T, "x@ejemplo.co"}, {D, "2023-12-24 00:00:00"}},
    {{T, "María José"}, {E, ""}, {T, "573205550101"}, {T, "mj@ejemplo.co"}, {D, "2024-05-01 00:00:00"}},
    {{T, "Óscar"}, {T, "Muñoz"}, {T, "300.123.4567"}, {T, "oscar@ejemplo.co"}, {D, "2024-02-29 00:00:00"}},
    {{T, "Ñusta"}, {T, "Díaz"}, {T, "3157778899"}, {T, "nusta@ejemplo.co"}, {T, "31/02/2024"}},
    {{T, "Ñusta"}, {T, "Díaz"}, {T, "3157778899"}, {T, "nusta@ejemplo.co"}, {T, "ayer"}},
    {{T, "Sin"}, {T, "Teléfono"}, {E, ""}, {T, "s@ejemplo.co"}, {D, "2024-03-01 00:00:00"}},
    {{T, "Letras"}, {T, "Solo"}, {T, "no tiene"}, {T, "l@ejemplo.co"}, {D, "2024-03-01 00:00:00"}},
    {{T, "Carla"}, {T, "Vélez"}, {T, "+1 (555) 123-4567"}, {T, "carla@ejemplo.co"}, {D, "2024-06-30 23:59:00"}},
    {{T, "Carla"}, {T, "Vélez"}, {T, "+1 (555) 123-4567"}, {T, "carla@ejemplo.co"}, {D, "2024-06-30 23:59:00"}},
    {{T, "Pedro"}, {E, ""}, {T, "57+300"}, {T, "p@ejemplo.co"}, {D, "2024-07-07 00:00:00"}},
    {{T, "Rosa"}, {T, "León"}, {N, "3004445566"}, {T, "rosa@ejemplo.co"}, {N, "45292"}},
};
// clang-format on

TEST(FixtureWorkbooks, EveryCellAsTheReadmeSays) {
  for (const char* name : {"purchases_openpyxl.xlsx", "purchases_libreoffice.xlsx",
                           "purchases_gnumeric.xlsx", "purchases_libreoffice.xls"}) {
    SCOPED_TRACE(name);
    Result<CapturedSheet> sheet =
        testing::read_captured_file(std::string(VT_FIXTURES_DIR) + "/" + name);
    ASSERT_TRUE(sheet) << sheet.error().message;
    EXPECT_EQ(sheet->headings, (std::vector<std::string>{"Ciudad", "Nombre", "Apellido", "Telefono",
                                                         "Correo", "UltimaCompra"}));
    ASSERT_EQ(sheet->rows.size(), 16u);  // the "Notas" sheet is not read
    for (size_t row = 0; row < 16; ++row) {
      EXPECT_EQ(sheet->type(row, 0), T) << "Ciudad of row " << row + 1;
      for (size_t column = 0; column < 5; ++column) {
        const ExpectedCell& expected = kRows[row][column];
        EXPECT_EQ(sheet->type(row, column + 1), expected.type)
            << "row " << row + 1 << " column " << column + 1;
        EXPECT_EQ(sheet->text(row, column + 1), expected.text)
            << "row " << row + 1 << " column " << column + 1;
      }
    }
  }
}

}  // namespace
}  // namespace vt::platform
