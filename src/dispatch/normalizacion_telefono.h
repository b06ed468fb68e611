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

// True when `numero` begins with "+" and the characters after it hold at
// least 10 decimal digits (others are not counted).
bool validar_formato_numero(std::string_view numero);

}  // namespace vt
