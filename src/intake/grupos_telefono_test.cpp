#include "intake/grupos_telefono.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt::grupos {
namespace {

TEST(PhoneGroups, GroupsInOrderOfAppearanceEachWithANoteThatOutlivesGrowing) {
  std::vector<std::string> phones;
  for (int i = 0; i < 5000; ++i) phones.push_back("+57300" + std::to_string(1000000 + i * 7));
  // Longer than a key holds whole: told apart by their texts.
  phones.push_back("+57300123456789012345");
  phones.push_back("+57300123456789012399");
  auto text_of_row = [&](uint32_t row) { return std::string_view(phones[row % phones.size()]); };

  PhoneGroups groups(16);  // far too small: it grows many times
  for (uint32_t i = 0; i < phones.size(); ++i) {
    const PhoneGroups::Found found = groups.find(phones[i], i, text_of_row);
    ASSERT_EQ(found.group, i);
    ASSERT_EQ(*found.note, 0u);
    *found.note = 1000 + i;
  }
  ASSERT_EQ(groups.size(), phones.size());
  // Seen again (as rows further down): the same group and the note written then.
  for (uint32_t i = 0; i < phones.size(); ++i) {
    const PhoneGroups::Found found =
        groups.find(phones[i], static_cast<uint32_t>(phones.size()) + i, text_of_row);
    EXPECT_EQ(found.group, i);
    EXPECT_EQ(*found.note, 1000u + i);
  }
  EXPECT_EQ(groups.size(), phones.size());
  EXPECT_EQ(groups.first_rows()[7], 7u);
}

TEST(PhoneIndex, RowsLeftOutHaveNoGroupAndNoNote) {
  PhoneIndex index(0, 1, 4);
  auto no_text = [](uint32_t) { return std::string_view(); };
  EXPECT_EQ(index.add_noted_row(true, "3001", no_text).group, 0u);
  const PhoneGroups::Found left_out = index.add_noted_row(false, "3001", no_text);
  EXPECT_EQ(left_out.group, PhoneIndex::kLeftOut);
  EXPECT_EQ(left_out.note, nullptr);
  EXPECT_EQ(index.add_row(true, "3002", no_text), 1u);
  EXPECT_EQ(index.add_row(true, "3001", no_text), 0u);
  EXPECT_EQ(index.group_of, (std::vector<uint32_t>{0, PhoneIndex::kLeftOut, 1, 0}));
}

}  // namespace
}  // namespace vt::grupos
