// Text crossing between C++ and Tcl.
//
// The program's own texts are standard UTF-8. Tcl 8.6 (built, as Debian
// builds it, with 16-bit characters) writes its strings in a form of its own:
// a character beyond U+FFFF is a surrogate pair whose halves take three bytes
// each (U+1F600 is ED A0 BD ED B8 80, not F0 9F 98 80), and U+0000 is the two
// bytes C0 80. Tcl writes that form whenever it builds a string itself: text
// pasted from another program, the folder and file names its dialogs list,
// anything a Tcl command computes. It reads four-byte sequences too, but not
// everywhere (`string toupper` overruns its buffer on one).
//
// The binding (interp.h, observable.h) converts every string at the
// boundary with these two functions, so that no other code ever sees Tcl's
// form and Tcl never sees a four-byte sequence or a raw null byte.
#pragma once

#include <string>
#include <string_view>

namespace vt::tk {

// Standard UTF-8 for a string in Tcl's form: each surrogate pair becomes one
// four-byte sequence and C0 80 the byte 00. A surrogate half without its
// partner, and any byte that starts no well-formed sequence, becomes U+FFFD
// (the replacement character, EF BF BD), one for each such half or byte.
// Well-formed UTF-8 passes unchanged.
std::string utf8_from_tcl(std::string_view tcl_text);

// Tcl's form for a UTF-8 text: characters beyond U+FFFF as surrogate pairs,
// U+0000 as C0 80. Bytes that are not well-formed UTF-8 (an encoded
// surrogate included) become U+FFFD, one for each byte, as above.
std::string tcl_from_utf8(std::string_view utf8);

// Whether tcl_from_utf8(`utf8`) would return `utf8` unchanged (plain ASCII
// without null bytes, and every well-formed text of the first 65,536
// characters).
bool is_tcl_ready(std::string_view utf8);

// Whether utf8_from_tcl(`tcl_text`) would return it unchanged.
bool is_standard_utf8(std::string_view tcl_text);

}  // namespace vt::tk
