// Folding of texts for searching: what a user types matches whatever the
// case, the accents or the spacing of the stored text.
#pragma once

#include <string>
#include <string_view>

namespace vt {

// Appends the folded form of UTF-8 `text` to `out`:
// - ASCII letters in lower case;
// - Latin letters with diacritics (U+00C0..U+017F) as their base letters in lower
//   case ("Ñ" and "ñ" give "n", "ü" gives "u", "ß" gives "ss", "Æ" gives "ae");
// - combining marks (U+0300..U+036F) dropped, so decomposed accents fold alike;
// - every run of white space (ASCII blanks, tabs, line breaks, no-break space)
//   as one blank; other control characters dropped;
// - everything else (digits, punctuation, other scripts, emoji, stray bytes) as it is.
// The result never holds a byte below 0x20 and is never longer than `text`.
void plegar_texto(std::string_view text, std::string& out);

std::string plegar_texto(std::string_view text);

}  // namespace vt
