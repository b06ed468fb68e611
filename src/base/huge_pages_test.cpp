#include "base/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vt {
namespace {

TEST(HugePages, ArraysAreZeroedWritableAndLargeOnesAligned) {
  for (size_t bytes :
       {size_t{1}, size_t{4096}, kHugeArrayBytes - 1, kHugeArrayBytes, kHugePageBytes - 1,
        kHugePageBytes, kHugePageBytes * 2 + 12345}) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<unsigned char*>(allocate_huge_array(bytes));
    ASSERT_NE(p, nullptr);
    if (bytes >= kHugeArrayBytes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHugePageBytes, 0u);
    }
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[bytes - 1], 0);
    EXPECT_EQ(p[bytes / 2], 0);
    std::memset(p, 0xAB, bytes);
    EXPECT_EQ(p[bytes - 1], 0xAB);
    release_huge_array(p, bytes);
  }
}

TEST(HugePages, UninitializedArraysAreWritableAndLargeOnesAligned) {
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{200000}, kHugeArrayBytes + 1, kHugePageBytes,
                       kHugePageBytes * 3 + 1}) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<unsigned char*>(allocate_huge_array_uninitialized(bytes));
    ASSERT_NE(p, nullptr);
    if (bytes >= kHugeArrayBytes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHugePageBytes, 0u);
    }
    std::memset(p, 0x5A, bytes);
    if (bytes > 0) {
      EXPECT_EQ(p[bytes - 1], 0x5A);
    }
    release_huge_array(p, bytes);
  }
}

TEST(HugePages, VectorsGrowAcrossTheThresholdKeepingTheirContents) {
  std::vector<uint64_t, HugePageAllocator<uint64_t>> v;
  const size_t n = kHugePageBytes / sizeof(uint64_t) * 3;
  for (size_t i = 0; i < n; ++i) v.push_back(i * 7);
  for (size_t i = 0; i < n; i += 4099) ASSERT_EQ(v[i], i * 7);
  auto copy = v;
  EXPECT_EQ(copy, v);
}

TEST(HugePages, AdviceOnAnyHeapRangeLeavesItsContents) {
  std::vector<char> block(kHugePageBytes * 2 + 3, 'x');
  advise_huge_pages(block.data() + 1, block.size() - 1);
  advise_huge_pages(block.data(), 10);
  advise_huge_pages(nullptr, 0);
  EXPECT_EQ(block.front(), 'x');
  EXPECT_EQ(block.back(), 'x');
}

TEST(HugePages, ReleasedPagesAreOnlyTheWholeOnesInside) {
  const size_t bytes = kHugePageBytes * 4;
  auto* p = static_cast<unsigned char*>(allocate_huge_array(bytes));
  std::memset(p, 0xCD, bytes);
  // From mid first page to mid fourth: only the second and third go.
  release_pages(p + kHugePageBytes / 2, kHugePageBytes * 3);
  EXPECT_EQ(p[kHugePageBytes - 1], 0xCD);
  EXPECT_EQ(p[kHugePageBytes], 0);
  EXPECT_EQ(p[3 * kHugePageBytes - 1], 0);
  EXPECT_EQ(p[3 * kHugePageBytes], 0xCD);
  // Less than a whole page: nothing.
  release_pages(p + 1, kHugePageBytes);
  EXPECT_EQ(p[kHugePageBytes - 1], 0xCD);
  p[kHugePageBytes] = 1;  // released memory is still the array's
  EXPECT_EQ(p[kHugePageBytes], 1);
  release_huge_array(p, bytes);
}

}  // namespace
}  // namespace vt
