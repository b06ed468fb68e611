#include "dispatch/normalizacion_telefono.h"

#include <gtest/gtest.h>

#include "intake/limpieza_telefono.h"

namespace vt {
namespace {

TEST(NormalizePhoneNumber, TableOfStoredPhones) {
  const struct {
    std::optional<std::string_view> stored;
    std::optional<std::string> expected;
  } cases[] = {
      {"300 123 4567", "+573001234567"},       // 10 characters beginning with 3
      {"573001234567", "+573001234567"},       // begins with 57
      {"+57 300 123 4567", "+573001234567"},   // "+" with 12 digits after it
      {"+1 (555) 123-4567", "+15551234567"},   // keeps its own country code
      {"0573001234567", "+573001234567"},      // last 10 begin with 3
      {"03001234567", "+573001234567"},        // last 10 begin with 3
      {"5712345678", "+5712345678"},           // 10 characters beginning with 57
      {"+57 300", std::nullopt},               // fewer than 10 digits after "+"
      {"57123", std::nullopt},                 // too short
      {"300123456", std::nullopt},             // 9 digits
      {"3001234567 ext 2", std::nullopt},      // last 10 begin with 0
      {"3+++++++++", "+573+++++++++"},         // 10 characters beginning with 3
      {"  \t ", std::nullopt},                 // blanks only
      {"sin número", std::nullopt},            // nothing left after cleaning
      {"", std::nullopt},
      {std::nullopt, std::nullopt},            // missing value
      {"57+300", std::nullopt},                // 6 characters
      {"+573001234567", "+573001234567"},
  };
  std::string buffer = "left over";
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_phone_number(c.stored), c.expected)
        << (c.stored ? std::string(*c.stored) : "(missing)");
    // The buffer form agrees on every cleaned text, and replaces what it held.
    if (!c.stored) continue;
    const bool has = normalizar_telefono_limpio(limpiar_telefono(*c.stored), buffer);
    EXPECT_EQ(has ? std::optional<std::string>(buffer) : std::nullopt, c.expected) << *c.stored;
  }
}

TEST(ChatDeTelefono, OnlyNumbersThatPassTheFormatCheckAreChats) {
  std::string chat;
  EXPECT_TRUE(chat_de_telefono_limpio("03001234567", chat));
  EXPECT_EQ(chat, "+573001234567");
  EXPECT_FALSE(chat_de_telefono_limpio("3+++++++++", chat));  // normalises, fails the check
  EXPECT_FALSE(chat_de_telefono_limpio("57123", chat));
  EXPECT_FALSE(chat_de_telefono_limpio("", chat));
}

TEST(ValidarFormatoNumero, PlusThenAtLeastTenDigits) {
  EXPECT_TRUE(validar_formato_numero("+573001234567"));
  EXPECT_TRUE(validar_formato_numero("+5712345678"));
  EXPECT_TRUE(validar_formato_numero("+1-555-123-4567"));  // other characters not counted
  EXPECT_FALSE(validar_formato_numero("+573+++++++++"));
  EXPECT_FALSE(validar_formato_numero("573001234567"));
  EXPECT_FALSE(validar_formato_numero("+123456789"));
  EXPECT_FALSE(validar_formato_numero(""));
}

}  // namespace
}  // namespace vt
