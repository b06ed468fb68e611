#include "platform/xlsx/xml_fast_read.h"

#include <gtest/gtest.h>

#include <string>

namespace vt::platform::xlsx::fast_read {
namespace {

// The marks are made 64 bytes at a time, and for the last bytes one by one:
// ends are found on either side of a block's edge, in the short last block,
// and not past the end (or before the start) of the stretch marked.
TEST(ByteMarks, FindsEndsAcrossBlocksAndStopsAtTheEnd) {
  struct Case {
    size_t size;      // of the stretch
    size_t at;        // where the byte is put
    char byte;        // '"', '<' or '&'
    size_t from;      // where the search starts
    bool value_end;   // whether it ends a value ('"' or '<')
    bool text_end;    // whether it ends a text ('<' or '&')
  };
  const Case cases[] = {
      {200, 0, '"', 0, true, false},    {200, 63, '<', 1, true, true},
      {200, 64, '&', 10, false, true},  {200, 127, '"', 64, true, false},
      {200, 128, '<', 100, true, true}, {200, 199, '&', 130, false, true},
      {70, 69, '"', 5, true, false},    {30, 29, '<', 0, true, true},
      {64, 63, '&', 63, false, true},   {1, 0, '"', 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.at) + " " + c.byte);
    // Bytes that end nothing on both sides, which the marks must not see.
    std::string bytes(c.size + 2, '"');
    bytes.replace(1, c.size, std::string(c.size, 'x'));
    bytes[1 + c.at] = c.byte;
    const char* begin = bytes.data() + 1;
    const char* end = begin + c.size;
    ByteMarks marks(begin, end);
    EXPECT_EQ(marks.value_end(begin + c.from), c.value_end ? begin + c.at : end);
    EXPECT_EQ(marks.text_end(begin + c.from), c.text_end ? begin + c.at : end);
    // Past the byte, nothing is left to find.
    EXPECT_EQ(marks.value_end(begin + c.at + 1 > end ? end : begin + c.at + 1), end);
  }
}

}  // namespace
}  // namespace vt::platform::xlsx::fast_read
