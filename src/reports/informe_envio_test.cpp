#include "reports/informe_envio.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

Cliente destinatario(const std::string& telefono, const std::string& nombre, Segmento s,
                int64_t compras, int score) {
  Cliente c;
  c.Telefono = telefono;
  c.NombreCompleto = nombre;
  c.Segmento_ = s;
  c.NumCompras = compras;
  c.ScoreRFM = score;
  return c;
}

TEST(InformeEnvio, RowsNumberedInSendOrderWithTheirOwnCustomer) {
  const std::vector<Cliente> clientes = {
      destinatario("3001112233", "Ana Gómez", Segmento::kPremium, 12, 95),
      destinatario("3004445566", "Luis Peña", Segmento::kInactivos, 1, 10),
  };
  const auto filas =
      filas_informe_envio({"3001112233", "3004445566", "3007778899"}, clientes);
  ASSERT_EQ(filas.size(), 3u);
  EXPECT_EQ(filas[0], (std::array<std::string, 6>{"1", "Ana Gómez", "3001112233", "Premium",
                                                  "12", "95"}));
  EXPECT_EQ(filas[1], (std::array<std::string, 6>{"2", "Luis Peña", "3004445566", "Inactivos",
                                                  "1", "10"}));
  // A phone without its customer row.
  EXPECT_EQ(filas[2], (std::array<std::string, 6>{"3", "N/A", "3007778899", "N/A", "0", "0"}));
}

TEST(InformeEnvio, DateLine) {
  EXPECT_EQ(texto_fecha_informe(*DateTime::from_civil(2024, 3, 5, 9, 7)),
            "📅 Fecha de generación: 05/03/2024 09:07");
}

}  // namespace
}  // namespace vt
