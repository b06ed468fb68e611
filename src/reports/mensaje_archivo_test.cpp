#include "reports/mensaje_archivo.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(MensajeArchivo, LineEndsBecomeLineFeedsAndTheEndsAreTrimmed) {
  struct Case {
    std::string caja, mensaje;
  } cases[] = {
      {"Hola\r\nlínea dos\r\n", "Hola\nlínea dos"},
      {"Hola\rlínea dos", "Hola\nlínea dos"},  // an old Mac text
      {"a\r\n\r\nb\n\rc\r\r\nd", "a\n\nb\n\nc\n\nd"},
      {"  \r\n¡Hola 🎉!\r\n  ", "¡Hola 🎉!"},
      {std::string("nu\0lo\r\n\0", 9), "nulo"},
      {"\r\n \r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(mensaje_recortado(c.caja), c.mensaje) << c.caja;
  EXPECT_EQ(mensaje_o_sustituto("\r\n\r\n"), "Sin mensaje especificado");
}

TEST(MensajeArchivo, OnlyMessagesOverTheLimitCannotBeSaved) {
  std::string emoji;
  for (int i = 0; i < 10000; ++i) emoji += "🎉";
  EXPECT_EQ(mensaje_demasiado_largo(emoji), std::nullopt);
  EXPECT_EQ(mensaje_demasiado_largo(emoji + "!"),
            "El mensaje tiene 10.001 caracteres y el máximo es 10.000.");
}

}  // namespace
}  // namespace vt
