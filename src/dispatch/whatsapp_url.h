// The address that opens a WhatsApp Web chat with a number and a text
// already typed in.
#pragma once

#include <string>
#include <string_view>

namespace vt {

// The public address of the WhatsApp Web client.
inline constexpr std::string_view kWhatsAppWebUrl = "https://web.whatsapp.com";

// `text` (UTF-8) with every byte outside the RFC 3986 unreserved characters
// (letters, digits, "-", ".", "_", "~") written as %XX, upper-case hex.
// Accents, emoji, line breaks, "&", "#", "+", "%" and spaces are all escaped,
// so the text travels as one query value and reads back byte for byte.
std::string percent_encode(std::string_view text);

// <base>/send?phone=<digits>&text=<mensaje, percent-encoded>, the base being
// https://web.whatsapp.com unless a test serves a stand-in of its own.
// `numero` is a normalised number ("+" and digits); only its digits are kept.
std::string whatsapp_chat_url(std::string_view numero, std::string_view mensaje,
                              std::string_view base = kWhatsAppWebUrl);

}  // namespace vt
