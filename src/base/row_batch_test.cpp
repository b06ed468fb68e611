#include "base/row_batch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vt {
namespace {

CellRef text(std::string_view t) {
  return CellRef{CellType::kText, t, 0, {}};
}

std::vector<CellRef> row_of(const RowBatch& batch, size_t i) {
  std::vector<CellRef> row;
  batch.row(i, row);
  return row;
}

TEST(RowBatch, RowsComeBackAsAddedWithTheirOwnTexts) {
  RowBatch batch;
  std::string source = "Ana";
  const std::vector<CellRef> first = {text(source), CellRef{CellType::kNumber, {}, 3.5, {}},
                                      CellRef{}};
  ASSERT_TRUE(batch.add(first));
  source = "XYZ";  // the reader's buffer is reused: the batch kept its copy
  ASSERT_TRUE(batch.add(std::vector<CellRef>{text("Luis"), text("")}));
  ASSERT_TRUE(batch.add(std::vector<CellRef>{}));
  const DateTime when = DateTime::from_seconds(-(int64_t{1} << 40) + 7);
  ASSERT_TRUE(batch.add(std::vector<CellRef>{CellRef{CellType::kDateTime, {}, 0, when},
                                             CellRef{CellType::kBoolean, {}, 1, {}}}));

  ASSERT_EQ(batch.size(), 4u);
  ASSERT_EQ(row_of(batch, 0).size(), 3u);
  EXPECT_EQ(row_of(batch, 0)[0].text, "Ana");
  EXPECT_EQ(row_of(batch, 0)[1].type, CellType::kNumber);
  EXPECT_EQ(row_of(batch, 0)[1].number, 3.5);
  EXPECT_EQ(row_of(batch, 0)[2].type, CellType::kEmpty);
  ASSERT_EQ(row_of(batch, 1).size(), 2u);
  EXPECT_EQ(row_of(batch, 1)[0].text, "Luis");
  EXPECT_EQ(row_of(batch, 1)[1].text, "");
  EXPECT_TRUE(row_of(batch, 2).empty());
  const std::vector<CellRef> kinds = row_of(batch, 3);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].type, CellType::kDateTime);
  EXPECT_EQ(kinds[0].date_time, when);
  EXPECT_EQ(kinds[1].type, CellType::kBoolean);
  EXPECT_EQ(kinds[1].number, 1);

  batch.clear();
  EXPECT_TRUE(batch.empty());
}

TEST(RowBatch, FullBatchRefusesAndTextsNeverMove) {
  RowBatch batch;
  const std::string medium(1000, 'm');
  size_t taken = 0;
  while (batch.add(std::vector<CellRef>{text(medium)})) ++taken;
  // Limited by the text bytes here, well before the row limit.
  EXPECT_GE(taken, RowBatch::kTextBytes / medium.size());
  EXPECT_LT(taken, RowBatch::kMaxRows);
  for (size_t i = 0; i < batch.size(); ++i) ASSERT_EQ(row_of(batch, i)[0].text, medium);

  RowBatch rows;
  for (size_t i = 0; i < RowBatch::kMaxRows; ++i) ASSERT_TRUE(rows.add(std::vector<CellRef>{}));
  EXPECT_FALSE(rows.add(std::vector<CellRef>{}));

  // Texts longer than a batch's room go into an empty batch whole.
  const std::string huge(3 * RowBatch::kTextBytes, 'h');
  EXPECT_FALSE(batch.add(std::vector<CellRef>{text(huge)}));
  batch.clear();
  ASSERT_TRUE(batch.add(std::vector<CellRef>{text(huge), text("z")}));
  EXPECT_EQ(row_of(batch, 0)[0].text, huge);
  EXPECT_EQ(row_of(batch, 0)[1].text, "z");
}

TEST(RowBatch, ARowWiderThanTheRoomAndAReusedBatchComeBackWhole) {
  RowBatch batch;
  ASSERT_TRUE(batch.add(std::vector<CellRef>{text("antes")}));
  // Wider than the room a batch starts with: the earlier row survives the
  // growth, and the wide one comes back cell for cell.
  std::vector<CellRef> wide;
  for (int i = 0; i < 5000; ++i) wide.push_back(CellRef{CellType::kNumber, {}, double(i), {}});
  ASSERT_TRUE(batch.add(wide));
  EXPECT_EQ(row_of(batch, 0)[0].text, "antes");
  const std::vector<CellRef> back = row_of(batch, 1);
  ASSERT_EQ(back.size(), wide.size());
  EXPECT_EQ(back.front().number, 0);
  EXPECT_EQ(back.back().number, 4999);

  // Emptied and refilled, it holds only the new rows, without the old cells.
  batch.clear();
  ASSERT_TRUE(batch.add(std::vector<CellRef>{text("Ana"), text("Ruiz")}));
  ASSERT_TRUE(batch.add(std::vector<CellRef>{}));
  ASSERT_EQ(batch.size(), 2u);
  ASSERT_EQ(row_of(batch, 0).size(), 2u);
  EXPECT_EQ(row_of(batch, 0)[1].text, "Ruiz");
  EXPECT_TRUE(row_of(batch, 1).empty());
  batch.prefetch_texts(0);  // only a hint: the row reads the same after it
  EXPECT_EQ(row_of(batch, 0)[0].text, "Ana");
}

TEST(RowBatch, TextsOfAKeptBlockAreNotCopied) {
  auto kept = std::make_shared<const std::string>(std::string(2 * RowBatch::kTextBytes, 'k'));
  RowBatch batch(SharedTextBlock{kept->data(), kept->size(), kept});
  const std::string_view inside = std::string_view(*kept).substr(10, RowBatch::kTextBytes);
  std::string outside = "Ana";
  // Kept texts take none of the batch's room, however long.
  ASSERT_TRUE(batch.add(std::vector<CellRef>{text(outside), text(inside)}));
  ASSERT_TRUE(batch.add(std::vector<CellRef>{text(inside), text(outside)}));
  outside = "XYZ";
  EXPECT_EQ(row_of(batch, 0)[0].text, "Ana");
  EXPECT_NE(row_of(batch, 0)[0].text.data(), outside.data());
  EXPECT_EQ(row_of(batch, 0)[1].text.data(), inside.data());
  EXPECT_EQ(row_of(batch, 1)[0].text.data(), inside.data());
  EXPECT_EQ(row_of(batch, 1)[1].text, "Ana");
}

}  // namespace
}  // namespace vt
