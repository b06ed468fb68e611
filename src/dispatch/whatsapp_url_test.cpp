/*
 * Checks the escaping byte by byte against literal results, then the complete address built from a
 * number, a message and an optional base.
 */
#include "dispatch/whatsapp_url.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(PercentEncode, LeavesOnlyUnreservedCharactersBare) {
  // Multi-byte characters give one escape per byte, so "ñ" becomes %C3%B1. Input that already
  // looks escaped is escaped again ("%2B" gives %252B), which lets it read back as typed.
  const struct {
    std::string_view text;
    std::string_view encoded;
  } cases[] = {
      {"Hola-Juan_1.0~", "Hola-Juan_1.0~"},
      {"a b", "a%20b"},
      {"Sí, mañana", "S%C3%AD%2C%20ma%C3%B1ana"},
      {"Ñandú", "%C3%91and%C3%BA"},
      {"🎉", "%F0%9F%8E%89"},
      {"línea 1\nlínea 2", "l%C3%ADnea%201%0Al%C3%ADnea%202"},
      {"\r\n", "%0D%0A"},
      {"A&B", "A%26B"},
      {"#1", "%231"},
      {"1+1=2", "1%2B1%3D2"},
      {"50% off", "50%25%20off"},
      {"%2B", "%252B"},
      {"?/:@!$'()*,;[]", "%3F%2F%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
  }
}

TEST(WhatsappChatUrl, DigitsOfTheNumberAndTheEncodedMessage) {
  EXPECT_EQ(whatsapp_chat_url("+573001234567", "Hola Ana & Co. #1 ⭐"),
            "https://web.whatsapp.com/send?phone=573001234567"
            "&text=Hola%20Ana%20%26%20Co.%20%231%20%E2%AD%90");
  // An empty message still leaves "&text=" in the address, with nothing after it.
  EXPECT_EQ(whatsapp_chat_url("+15551234567", ""),
            "https://web.whatsapp.com/send?phone=15551234567&text=");
  // A test's stand-in site in place of the real one.
  EXPECT_EQ(whatsapp_chat_url("+573001234567", "a b", "http://127.0.0.1:8080"),
            "http://127.0.0.1:8080/send?phone=573001234567&text=a%20b");
}

}  // namespace
}  // namespace vt
