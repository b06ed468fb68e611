/*
 * Joins the base, the number's digits and the escaped message into one address; escaping keeps an
 * "&" or "#" in the message from ending the text value early.
 */
#include "dispatch/whatsapp_url.h"

namespace vt {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Plain char may be signed; a negative value would index outside kHex below.
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string whatsapp_chat_url(std::string_view numero, std::string_view mensaje,
                              std::string_view base) {
  std::string url(base);
  url += "/send?phone=";
  for (char c : numero) {
    if (c >= '0' && c <= '9') url.push_back(c);
  }
  url += "&text=";
  url += percent_encode(mensaje);
  return url;
}

}  // namespace vt
