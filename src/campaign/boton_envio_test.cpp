#include "campaign/boton_envio.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(BotonEnvio, LabelAndState) {
  const struct {
    bool hay_clientes;
    int64_t audiencia;
    bool sesion;
    EstadoBotonEnvio esperado;
  } cases[] = {
      {false, 0, true, {"🚀 ENVIAR POR WHATSAPP A 0 CLIENTES", false}},
      {false, 35, true, {"🚀 ENVIAR POR WHATSAPP A 0 CLIENTES", false}},
      {true, 0, true, {"🚀 ENVIAR POR WHATSAPP A 0 CLIENTES", false}},
      {true, 35, false, {"🚀 ENVIAR POR WHATSAPP A 35 CLIENTES", false}},
      {true, 35, true, {"🚀 ENVIAR POR WHATSAPP A 35 CLIENTES", true}},
      {true, 100, true, {"🚀 ENVIAR POR WHATSAPP A 100 CLIENTES", true}},
      {true, 101, true, {"🚀 ENVIAR POR WHATSAPP A 100 CLIENTES (de 101 disponibles)", true}},
      {true, 2500, false, {"🚀 ENVIAR POR WHATSAPP A 100 CLIENTES (de 2500 disponibles)", false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(estado_boton_envio(c.hay_clientes, c.audiencia, c.sesion), c.esperado)
        << c.hay_clientes << " " << c.audiencia << " " << c.sesion;
  }
}

}  // namespace
}  // namespace vt
