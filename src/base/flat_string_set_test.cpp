#include "base/flat_string_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt {
namespace {

TEST(FlatStringSet, InsertContainsAndDuplicates) {
  FlatStringSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains("3001234567"));
  EXPECT_TRUE(set.insert("3001234567"));
  EXPECT_FALSE(set.insert(std::string("3001234567")));
  EXPECT_TRUE(set.insert("+573001234567"));
  EXPECT_TRUE(set.insert(""));  // the empty text is a text like any other
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains("3001234567"));
  EXPECT_TRUE(set.contains(""));
  EXPECT_FALSE(set.contains("300123456"));
  EXPECT_FALSE(set.contains("30012345670"));
  EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()),
            (std::vector<std::string>{"3001234567", "+573001234567", ""}));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains("3001234567"));
  EXPECT_TRUE(set.insert("3001234567"));
}

TEST(FlatStringSet, ManyTextsOfEveryLengthSurviveGrowth) {
  // Lengths around the 8-byte steps of the hash, many texts sharing prefixes.
  FlatStringSet set;
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) {
    texts.push_back(std::string(static_cast<size_t>(i % 19), '3') + std::to_string(i));
  }
  for (const std::string& t : texts) EXPECT_TRUE(set.insert(t));
  EXPECT_EQ(set.size(), texts.size());
  for (const std::string& t : texts) {
    ASSERT_TRUE(set.contains(t)) << t;
    ASSERT_FALSE(set.contains(t + "+")) << t;
    ASSERT_FALSE(set.insert(t)) << t;
  }
  FlatStringSet reserved;
  reserved.reserve(texts.size());
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) reserved.insert(*it);
  EXPECT_EQ(reserved, set);  // same texts, other order
  reserved.insert("otro");
  EXPECT_FALSE(reserved == set);
}

}  // namespace
}  // namespace vt
