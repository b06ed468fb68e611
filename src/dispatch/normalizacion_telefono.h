// Phone numbers in international form for delivery: "+", country code and
// national number, assuming Colombia (57, mobile numbers of ten digits
// beginning with 3) where a number carries no country code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vt {

// The normalised number of a stored phone, or no value when it cannot be
// used. The first rule that applies decides, on the phone trimmed and kept
// to its digits and "+" signs (the cleaned text):
//   empty                                    -> no number
//   10 characters beginning with 3           -> "+57" + cleaned
//   10 or more characters beginning with 57  -> "+" + cleaned
//   beginning with "+"                       -> cleaned, if 10+ digits follow; else no number
//   10 or more characters, the last 10 beginning with 3 -> "+57" + those 10
//   anything else                            -> no number
std::optional<std::string> normalize_phone_number(std::optional<std::string_view> telefono);

// The same rules on a text already cleaned (digits and "+" only): writes the
// normalised number into `numero` (replacing what it held) and returns true,
// or returns false when there is none. For callers that normalise many
// phones with one buffer.
bool normalizar_telefono_limpio(std::string_view limpio, std::string& numero);

// The WhatsApp chat a stored phone reaches: its normalised number when it
// has one that passes validar_formato_numero. Stored phones written
// differently (3001234567, +57 300 123 4567, 03001234567) reach one chat.
// `limpio` is the phone's cleaned text; the chat goes into `chat`.
bool chat_de_telefono_limpio(std::string_view limpio, std::string& chat);

// True when `numero` begins with "+" and the characters after it hold at
// least 10 decimal digits (others are not counted).
bool validar_formato_numero(std::string_view numero);

}  // namespace vt
