/*
 * Checks CompactText through its public interface, using texts on both sides of the inline limit.
 * Storage, then copying and moving, then comparison are covered, with the first two running over
 * the shared list kTexts so that inline and heap forms both take part.
 */
#include "base/compact_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vt {
namespace {

// Lengths on both sides of the 15 bytes kept inside the object.
const std::vector<std::string> kTexts = {"", "a", "3001234567", std::string(14, 'x'),
                                         std::string(15, 'y'), std::string(16, 'z'),
                                         "cliente12345@ejemplo.co", "María José Hernández",
                                         std::string(1000, 'w')};

TEST(CompactText, HoldsEveryLengthWholeAndNulTerminated) {
  EXPECT_EQ(sizeof(CompactText), 16u);
  for (const std::string& s : kTexts) {
    const CompactText t(s);
    EXPECT_EQ(t.size(), s.size()) << s;
    EXPECT_EQ(t.empty(), s.empty());
    EXPECT_EQ(std::string_view(t), s);
    EXPECT_EQ(std::string(t), s);
    EXPECT_EQ(t.c_str()[s.size()], '\0') << s;
    // strlen agrees with the size only because no text in kTexts contains a NUL.
    EXPECT_EQ(std::strlen(t.c_str()), s.size()) << s;
  }
  EXPECT_EQ(CompactText().size(), 0u);
  EXPECT_STREQ(CompactText().c_str(), "");
  // Texts with NUL bytes inside keep them.
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(std::string_view(CompactText(with_nul)), with_nul);
}

TEST(CompactText, CopiesMovesAndAssignmentsKeepEachTextApart) {
  // Every ordered pair is tried, so assignment crosses from inline to heap, back again, and
  // between equal forms.
  for (const std::string& a : kTexts) {
    for (const std::string& b : kTexts) {
      CompactText x(a);
      CompactText y(b);
      CompactText copy(x);
      y = x;  // copy assignment over any length
      EXPECT_EQ(y, a);
      EXPECT_EQ(copy, a);
      y = b;
      EXPECT_EQ(x, a);  // the copy did not share the text
      CompactText moved(std::move(x));
      EXPECT_EQ(moved, a);
      EXPECT_TRUE(x.empty());  // a moved-from text reads as empty
      x = std::move(y);
      EXPECT_EQ(x, b);
      // With 1000 bytes the view covers the last 500 of x's own block, so releasing that block
      // before copying would read freed memory.
      x = std::string_view(x).substr(x.size() / 2);  // from its own bytes
      EXPECT_EQ(x, b.substr(b.size() / 2));
    }
  }
}

TEST(CompactText, ComparesAsItsBytes) {
  EXPECT_EQ(CompactText("abc"), "abc");
  EXPECT_EQ("abc", CompactText("abc"));
  EXPECT_EQ(CompactText("abc"), std::string("abc"));
  EXPECT_NE(CompactText("abc"), CompactText("abd"));
  EXPECT_LT(CompactText("3001234567"), CompactText("3001234568"));
  EXPECT_LT(CompactText("Ana"), CompactText(std::string(20, 'B')));
  // The first 15 bytes match, so the longer text is greater, even though one operand is on the
  // heap.
  EXPECT_GT(CompactText(std::string(16, 'z')), std::string_view(std::string(15, 'z')));
  std::ostringstream out;
  out << CompactText("Lucía");
  EXPECT_EQ(out.str(), "Lucía");
}

}  // namespace
}  // namespace vt
