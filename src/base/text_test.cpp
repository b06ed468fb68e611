#include "base/text.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Unicode spaces are removed whole; bytes that only look like the start of
// one (E2 80 followed by an ASCII byte, a broken sequence) are not spaces.
TEST(Trim, RemovesWholeSpaceCharactersOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {" \t3001234567\r\n", "3001234567"},
      {"\xE2\x80\x83" "3001234567" "\xE2\x80\xAF", "3001234567"},  // em space, narrow no-break space
      {"\xE3\x80\x80" "Ana" "\xC2\xA0", "Ana"},                        // ideographic and no-break
      {"\xE2\x80" "3001234567", "\xE2\x80" "3001234567"},
      {"3001234567" "\xE2\x80" "5", "3001234567" "\xE2\x80" "5"},
      {"\xE2\x80\x8B" "Ana", "\xE2\x80\x8B" "Ana"},  // zero-width space is no white space
      {"\xE2\x80", "\xE2\x80"},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vt
