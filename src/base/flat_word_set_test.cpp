#include "base/flat_word_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace vt {
namespace {

TEST(FlatWordSet, InsertContainsThroughGrowth) {
  FlatWordSet set;
  EXPECT_FALSE(set.contains(1));
  // Words that differ in their low bits only, and in their high bits only.
  std::vector<uint64_t> words;
  for (uint64_t i = 1; i <= 20000; ++i) words.push_back(i % 2 ? i : i << 40);
  for (const uint64_t w : words) ASSERT_TRUE(set.insert(w)) << w;
  EXPECT_EQ(set.size(), words.size());
  for (const uint64_t w : words) {
    ASSERT_TRUE(set.contains(w)) << w;
    ASSERT_FALSE(set.insert(w)) << w;
  }
  EXPECT_FALSE(set.contains(20002));
  EXPECT_FALSE(set.contains(uint64_t{20001} << 40));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(1));
  EXPECT_TRUE(set.insert(1));
}

TEST(FlatWordSet, InsertAllMarksWhatInsertingOneByOneAdds) {
  // Batches small and large, with copies inside the batch and words the set
  // already holds, into sets empty and not.
  auto batch = [](uint64_t from, size_t count, uint64_t step) {
    std::vector<uint64_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(from + (i * step) % count);
    out.insert(out.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count / 3));
    return out;
  };
  for (const size_t count : {size_t{10}, size_t{5000}, size_t{70000}}) {
    for (const size_t held : {size_t{0}, count / 2}) {
      FlatWordSet one_by_one, at_once;
      for (uint64_t w = 1; w <= held; ++w) {
        one_by_one.insert(w * 7);
        at_once.insert(w * 7);
      }
      const std::vector<uint64_t> words = batch(1, count, 7);
      std::vector<bool> expected;
      for (const uint64_t w : words) expected.push_back(one_by_one.insert(w));
      std::vector<bool> added;
      const size_t count_added = at_once.insert_all(words, &added);
      EXPECT_EQ(added, expected) << count << " " << held;
      EXPECT_EQ(count_added, static_cast<size_t>(std::count(expected.begin(), expected.end(), true)));
      EXPECT_EQ(at_once.size(), one_by_one.size());
      for (const uint64_t w : words) ASSERT_TRUE(at_once.contains(w)) << w;
      EXPECT_FALSE(at_once.contains(count * 8 + 1));
    }
  }
}

}  // namespace
}  // namespace vt
