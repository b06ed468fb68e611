#include "campaign/limite_mensaje.h"

#include <gtest/gtest.h>

#include <string>

namespace vt {
namespace {

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(LimiteMensaje, CountsCharactersNotBytes) {
  EXPECT_TRUE(mensaje_dentro_del_limite(""));
  EXPECT_TRUE(mensaje_dentro_del_limite(repeated("a", kMaximoCaracteresMensaje)));
  EXPECT_FALSE(mensaje_dentro_del_limite(repeated("a", kMaximoCaracteresMensaje + 1)));
  // Four bytes each: 40,000 bytes, still 10,000 characters.
  EXPECT_TRUE(mensaje_dentro_del_limite(repeated("🎉", kMaximoCaracteresMensaje)));
  EXPECT_FALSE(mensaje_dentro_del_limite(repeated("ñ", kMaximoCaracteresMensaje + 1)));
}

TEST(LimiteMensaje, TextNamesBothCountsTheSpanishWay) {
  EXPECT_EQ(texto_mensaje_demasiado_largo(12345),
            "El mensaje tiene 12.345 caracteres y el máximo es 10.000.");
  EXPECT_EQ(texto_mensaje_demasiado_largo(1000001),
            "El mensaje tiene 1.000.001 caracteres y el máximo es 10.000.");
}

}  // namespace
}  // namespace vt
