#include "dispatch/packed_phone.h"

#include <gtest/gtest.h>

#include <set>

namespace vt {
namespace {

TEST(PackedPhone, TextsThatPackComeBackAndNoTwoShareAWord) {
  std::set<uint64_t> words;
  for (const char* text : {"3001234567", "+573001234567", "03001234567", "0", "00", "000", "+",
                           "++", "+0", "0+", "9", "1234567890123456", "+234567890123456",
                           "9999999999999999", "0000000000000000"}) {
    const uint64_t word = pack_phone(text);
    ASSERT_NE(word, 0u) << text;
    EXPECT_EQ(unpack_phone(word), text);
    EXPECT_TRUE(words.insert(word).second) << text;
  }
  // Empty, too long or not a cleaned text: no word.
  for (const char* text : {"", "12345678901234567", "+1234567890123456", "300 123", "3a", "-1"}) {
    EXPECT_EQ(pack_phone(text), 0u) << text;
  }
}

TEST(PackedPhone, ListKeepsOrderWithTextsThatDoNotPack) {
  PackedPhoneList list;
  EXPECT_TRUE(list.all_packed());
  const std::vector<std::string> texts{"3001234567", "123456789012345678", "+573001234567",
                                       "3001234567", "00000000000000000003"};
  for (const std::string& t : texts) list.push_back(t);
  EXPECT_EQ(list.size(), texts.size());
  EXPECT_FALSE(list.all_packed());
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), texts);
  EXPECT_EQ(list.packed(0), pack_phone("3001234567"));
  EXPECT_EQ(list.packed(1), 0u);
  EXPECT_EQ(list.apart(1), "123456789012345678");
  EXPECT_EQ(list[4], "00000000000000000003");
  PackedPhoneList copy = list;
  EXPECT_EQ(copy, list);
  copy.push_packed(pack_phone("1"));
  EXPECT_FALSE(copy == list);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.all_packed());
}

}  // namespace
}  // namespace vt
