#include "reports/informe_clientes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt {
namespace {

std::string blanks(size_t n) {
  return std::string(n, ' ');
}

Cliente cliente(std::string telefono, std::string nombre, Segmento segmento, int64_t compras,
                int score) {
  Cliente c;
  c.Telefono = std::move(telefono);
  c.NombreCompleto = std::move(nombre);
  c.Segmento_ = segmento;
  c.NumCompras = compras;
  c.ScoreRFM = score;
  return c;
}

TEST(InformeClientes, FieldsAreCountedInCharacters) {
  struct Case {
    std::string valor;
    size_t ancho;
    std::string esperado;
  } cases[] = {
      {"Teléfono", 15, "Teléfono" + blanks(7)},
      {"Ana 😀", 8, "Ana 😀" + blanks(3)},
      {"", 5, blanks(5)},
      {"12345", 5, "12345"},
      {"Nombre más largo que su campo", 10, "Nombre más largo que su campo"},
  };
  for (const Case& c : cases) EXPECT_EQ(campo_ancho_fijo(c.valor, c.ancho), c.esperado) << c.valor;
}

TEST(InformeClientes, HeadingLineBlankForBlank) {
  EXPECT_EQ(linea_informe("#", "Nombre", "Teléfono", "Segmento", "Compras", "Score RFM"),
            "#" + blanks(4) + " " + "Nombre" + blanks(24) + " " + "Teléfono" + blanks(7) + " " +
                "Segmento" + blanks(4) + " " + "Compras" + blanks(1) + " " + "Score RFM" +
                blanks(1));
}

TEST(InformeClientes, WholeReport) {
  CustomerTable tabla;
  tabla.segmentado = true;
  tabla.rows = {
      cliente("3001112233", "Ana Pérez", Segmento::kActivos, 3, 71),
      cliente("3002223344", "Bartolomé de las Casas y Rodríguez-Villalobos", Segmento::kPremium, 12,
              98),
      cliente("+573003334455", "Lucía 🌸", Segmento::kInactivos, 1, 5),
  };
  // Audience order differs from table order; unticked Recurrentes is left out.
  const std::vector<uint32_t> filas = {0, 2, 1};
  const std::string texto = generar_texto_informe(
      tabla, filas, 3, "¡Hola [Nombre]!\n\n20% de descuento", {true, false, true, true},
      *DateTime::from_civil(2024, 3, 5, 9, 7, 59), "\n");

  const std::string iguales(60, '='), guiones(60, '-');
  // One line of the report per line here.
  // clang-format off
  const std::string esperado =
      iguales + "\n" +
      "INFORME DE CLIENTES FILTRADOS\n" +
      iguales + "\n" +
      "\n" +
      "Fecha: 05/03/2024 09:07\n" +
      "Total clientes: 3\n" +
      "Segmentos activos: Activos, Inactivos, Premium\n" +
      "\n" +
      "MENSAJE:\n" +
      iguales + "\n" +
      "¡Hola [Nombre]!\n" +
      "\n" +
      "20% de descuento\n" +
      iguales + "\n" +
      "\n" +
      "LISTA DE CLIENTES:\n" +
      iguales + "\n" +
      linea_informe("#", "Nombre", "Teléfono", "Segmento", "Compras", "Score RFM") + "\n" +
      guiones + "\n" +
      "1" + blanks(4) + " Ana Pérez" + blanks(21) + " 3001112233" + blanks(5) + " Activos" +
      blanks(5) + " 3" + blanks(7) + " 71" + blanks(8) + "\n" +
      "2" + blanks(4) + " Lucía 🌸" + blanks(23) + " +573003334455" + blanks(2) + " Inactivos" +
      blanks(3) + " 1" + blanks(7) + " 5" + blanks(9) + "\n" +
      // A long name is written whole and pushes the rest of its line only.
      "3" + blanks(4) + " Bartolomé de las Casas y Rodríguez-Villalobos 3002223344" + blanks(5) +
      " Premium" + blanks(5) + " 12" + blanks(6) + " 98" + blanks(8) + "\n" +
      iguales + "\n";
  // clang-format on
  EXPECT_EQ(texto, esperado);
}

TEST(InformeClientes, EveryLineEndsInTheGivenLineEnding) {
  CustomerTable tabla;
  tabla.rows = {cliente("3001112233", "Ana", Segmento::kPremium, 3, 71)};
  const std::vector<uint32_t> filas = {0};
  const std::string texto =
      generar_texto_informe(tabla, filas, 1, "línea uno\nlínea dos", {false, false, false, true},
                            *DateTime::from_civil(2024, 3, 5, 23, 59), "\r\n");
  size_t lines = 0;
  for (size_t at = texto.find('\n'); at != std::string::npos; at = texto.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(texto[at - 1], '\r') << "line " << lines + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 20u);
  EXPECT_EQ(texto.substr(texto.size() - 62), std::string(60, '=') + "\r\n");
  EXPECT_NE(texto.find("\r\nSegmentos activos: Premium\r\n"), std::string::npos);
  EXPECT_NE(texto.find("\r\nFecha: 05/03/2024 23:59\r\n"), std::string::npos);
  EXPECT_NE(texto.find("\r\nlínea uno\r\nlínea dos\r\n"), std::string::npos);
}

TEST(InformeClientes, SuggestedName) {
  EXPECT_EQ(nombre_sugerido_informe(*DateTime::from_civil(2024, 3, 5, 14, 30, 59)),
            "informe_envio_20240305_1430.txt");
}

}  // namespace
}  // namespace vt
