#include "intake/purchase_table.h"

#include "base/huge_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vt {
namespace {

CellRef text(std::string_view t) {
  return CellRef{CellType::kText, t, 0, {}};
}
CellRef number(double n) {
  return CellRef{CellType::kNumber, {}, n, {}};
}

TEST(PurchaseTable, KeepsEveryKindOfCell) {
  PurchaseTable t({"A", "B", "C", "D", "E"});
  DateTime when = *DateTime::from_civil(2024, 3, 5, 14, 30, 7);
  std::vector<CellRef> row = {text("Ana"), number(3001234567.0),
                              CellRef{CellType::kDateTime, {}, 0, when},
                              CellRef{CellType::kBoolean, {}, 1, {}}, CellRef{}};
  t.append_row(row);
  t.append_row(std::vector<CellRef>{text("")});  // missing cells are empty

  ASSERT_EQ(t.row_count(), 2u);
  EXPECT_EQ(t.cell(0, 0).type, CellType::kText);
  EXPECT_EQ(t.cell(0, 0).text, "Ana");
  EXPECT_EQ(t.cell(0, 1).type, CellType::kNumber);
  EXPECT_EQ(t.cell(0, 1).number, 3001234567.0);
  EXPECT_EQ(t.cell(0, 2).type, CellType::kDateTime);
  EXPECT_EQ(t.cell(0, 2).date_time, when);
  EXPECT_EQ(t.cell(0, 3).type, CellType::kBoolean);
  EXPECT_EQ(t.cell(0, 3).number, 1);
  EXPECT_EQ(t.cell(0, 4).type, CellType::kEmpty);
  EXPECT_EQ(t.cell(1, 0).type, CellType::kText);
  EXPECT_EQ(t.cell(1, 0).text, "");
  for (size_t c = 1; c < 5; ++c) EXPECT_EQ(t.cell(1, c).type, CellType::kEmpty);
  EXPECT_EQ(t.date_seconds(0, 2), when.seconds());
  for (size_t c : {0, 1, 3, 4}) EXPECT_FALSE(t.date_seconds(0, c)) << c;
  // A stored cell reads back as the cell it was taken from.
  for (size_t r = 0; r < t.row_count(); ++r) {
    for (size_t c = 0; c < t.column_count(); ++c) {
      const CellRef a = t.cell(r, c), b = t.cell_of(t.stored_cell(r, c));
      EXPECT_EQ(a.type, b.type);
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(a.number, b.number);
      EXPECT_EQ(a.date_time, b.date_time);
    }
  }
}

TEST(PurchaseTable, TextsStayPutAcrossChunksAndBlocks) {
  PurchaseTable t({"Nombre", "Nota"});
  const std::string big(3 << 20, 'x');  // larger than one arena chunk
  std::string_view first_view;
  const size_t rows = 70000;  // more cells than one block
  for (size_t i = 0; i < rows; ++i) {
    std::string name = "cliente" + std::to_string(i);
    std::vector<CellRef> row = {text(name), text(i == 5 ? std::string_view(big) : "n")};
    t.append_row(row);
    // The view is taken before the list of chunks grows; a chunk that is moved hands over its heap
    // buffer, so the address holds.
    if (i == 0) first_view = t.cell(0, 0).text;
  }
  EXPECT_EQ(first_view, "cliente0");  // still valid after many appends
  EXPECT_EQ(t.cell(5, 1).text, big);
  // Row 6 was stored after the long text and row 4 before it, so both neighbours of its chunk are
  // looked at.
  EXPECT_EQ(t.cell(6, 1).text, "n");
  EXPECT_EQ(t.cell(4, 1).text, "n");
  EXPECT_EQ(t.cell(rows - 1, 0).text, "cliente" + std::to_string(rows - 1));
  EXPECT_GE(t.memory_bytes(), big.size());
}

TEST(PurchaseTable, RoomReservedForRowsChangesNoCell) {
  // Past one block of cells, with hints too small, right and far too large.
  const size_t rows = 100000;
  PurchaseTable plain({"A", "B", "C"});
  for (size_t i = 0; i < rows; ++i) {
    plain.append_row(std::vector<CellRef>{text(std::to_string(i)), number(static_cast<double>(i)),
                                          CellRef{}});
  }
  for (size_t hint : {size_t{0}, size_t{5}, rows, size_t{1} << 40}) {
    // Also with blocks reserved ahead of the rows, faulted in as another
    // thread would, some of them never used.
    for (bool ahead : {false, true}) {
      PurchaseTable t({"A", "B", "C"});
      t.reserve_rows(hint);
      std::vector<PurchaseTable::Room> rooms;
      // Room for twice the rows: some of it is never used.
      if (ahead) rooms = t.reserve_rooms(2 * rows * 3, 8);
      for (size_t i = 0; i < rows; ++i) {
        if (i % 10000 == 0 && i / 10000 < rooms.size()) {
          prefault_pages(rooms[i / 10000].data, rooms[i / 10000].bytes);
        }
        t.append_row(std::vector<CellRef>{text(std::to_string(i)),
                                          number(static_cast<double>(i)), CellRef{}});
      }
      // Reserved whole only where the first block was (hints of many rows).
      if (ahead && hint >= rows) {
        EXPECT_EQ(rooms.size(), 3u) << hint;
        EXPECT_GT(t.unused_blocks(), 0u) << hint;
      }
      t.release_unused_blocks();
      EXPECT_EQ(t.unused_blocks(), 0u);
      EXPECT_EQ(t, plain) << hint << " " << ahead;
      EXPECT_EQ(t.cell(rows - 1, 1).number, static_cast<double>(rows - 1));
    }
  }
}

TEST(PurchaseTable, TextLengthsAroundTheLongTextLimitAndExtremeValues) {
  PurchaseTable t({"T", "N", "D"});
  // 2^62 seconds lie outside the inline range, which ends at 2^60 either way, so these two dates
  // go to wide_.
  const DateTime far = DateTime::from_seconds(int64_t{1} << 62);
  const DateTime before = DateTime::from_seconds(-(int64_t{1} << 62));
  const DateTime old = *DateTime::from_civil(1, 1, 1);
  std::vector<std::string> texts;
  // 65,534 is the longest length a word can state; 65,535 and up get a chunk of their own, and the
  // 1-byte text must still find its place after them.
  for (size_t n : {size_t{65534}, size_t{65535}, size_t{65536}, size_t{1}, size_t{2} << 20}) {
    texts.push_back(std::string(n, static_cast<char>('a' + n % 26)));
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (size_t i = 0; i < texts.size(); ++i) {
    std::vector<CellRef> row = {text(texts[i]), number(i == 0 ? nan : -0.0),
                                CellRef{CellType::kDateTime,
                                        {},
                                        0,
                                        i == 0   ? far
                                        : i == 1 ? before
                                                 : old}};
    t.append_row(row);
  }
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(t.cell(i, 0).text, texts[i]) << i;
  // NaN differs from itself and -0.0 equals 0.0 under ==, so these two need their own checks.
  EXPECT_TRUE(std::isnan(t.cell(0, 1).number));
  EXPECT_TRUE(std::signbit(t.cell(1, 1).number));
  EXPECT_EQ(t.cell(0, 2).date_time, far);
  EXPECT_EQ(t.cell(1, 2).date_time, before);
  EXPECT_EQ(t.cell(2, 2).date_time, old);
  EXPECT_EQ(t.date_seconds(0, 2), far.seconds());  // kept aside, not in the cell word
  EXPECT_EQ(t.date_seconds(1, 2), before.seconds());
  EXPECT_EQ(t.date_seconds(2, 2), old.seconds());
  EXPECT_EQ(t, PurchaseTable(t));
}

TEST(PurchaseTable, CopiesCompareEqualAndGrowIndependently) {
  PurchaseTable a({"A", "B"});
  std::vector<CellRef> row = {text("uno"), number(1.5)};
  a.append_row(row);
  PurchaseTable b = a;
  EXPECT_EQ(a, b);
  std::vector<CellRef> more = {text("dos"), number(2)};
  b.append_row(more);
  EXPECT_FALSE(a == b);
  // The same row now reaches both tables by separate appends; its text may lie at different
  // offsets, which equality must not notice.
  a.append_row(more);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b.cell(1, 0).text, "dos");

  PurchaseTable c({"A", "B"});
  c.append_row(std::vector<CellRef>{text("uno"), number(1.5)});
  c.append_row(std::vector<CellRef>{text("dos"), text("2")});  // same digits, other kind
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == PurchaseTable({"A", "C"}));
}

// A block of texts owned by a string, as a reader's shared strings would be.
SharedTextBlock block_of(const std::shared_ptr<const std::string>& texts) {
  return {texts->data(), texts->size(), texts};
}

// Tells a view from a copy by address, since both read the same. A text may end exactly where the
// block ends.
bool points_into(std::string_view text, const std::string& texts) {
  return text.data() >= texts.data() && text.data() + text.size() <= texts.data() + texts.size();
}

TEST(PurchaseTable, TextsOfTheSharedBlockAreKeptAsViewsHeldByTheTable) {
  auto texts = std::make_shared<const std::string>("Ana MaríaLuiscliente@ejemplo.co");
  const std::string_view all = *texts;
  std::weak_ptr<const std::string> alive = texts;
  PurchaseTable t({"Nombre", "Correo", "Nota"});
  t.share_texts(block_of(texts));
  const std::string outside = "copiada";
  const size_t luis = all.find("Luis"), mail = all.find("cliente");
  t.append_row(std::vector<CellRef>{text(all.substr(0, luis)), text(all.substr(mail)),
                                    text(outside)});
  t.append_row(std::vector<CellRef>{text(all.substr(luis, 4)), text(all.substr(mail, 7)),
                                    text("")});
  // A second block is ignored: its texts are copied.
  auto other = std::make_shared<const std::string>("Otro");
  t.share_texts(block_of(other));
  t.append_row(std::vector<CellRef>{text(*other), text(all.substr(0, 3)), CellRef{}});
  // From here the table's hold on the block is the only one, so a view whose block was not kept
  // would dangle.
  texts.reset();
  other.reset();

  ASSERT_FALSE(alive.expired()) << "the table holds the block";
  // The locked pointer is gone after this statement; the reference stays good because t still
  // holds the block.
  const std::string& kept = *alive.lock();
  EXPECT_TRUE(points_into(t.cell(0, 0).text, kept));
  EXPECT_EQ(t.cell(0, 0).text, "Ana María");
  EXPECT_EQ(t.cell(0, 1).text, "cliente@ejemplo.co");
  EXPECT_FALSE(points_into(t.cell(0, 2).text, kept));
  EXPECT_EQ(t.cell(0, 2).text, "copiada");
  EXPECT_EQ(t.cell(1, 0).text, "Luis");
  EXPECT_EQ(t.cell(1, 1).text, "cliente");
  EXPECT_EQ(t.cell(1, 2).type, CellType::kText);
  EXPECT_EQ(t.cell(1, 2).text, "");
  EXPECT_EQ(t.cell(2, 0).text, "Otro");
  EXPECT_EQ(t.cell(2, 1).text, "Ana");
  EXPECT_TRUE(points_into(t.cell(2, 1).text, kept));

  PurchaseTable copy = t;
  EXPECT_EQ(copy, t);
  // Emptying t must leave the block with the copy; emptying the copy then frees it.
  t = PurchaseTable();
  EXPECT_FALSE(alive.expired()) << "copies hold it too";
  EXPECT_EQ(copy.cell(0, 0).text, "Ana María");
  copy = PurchaseTable();
  EXPECT_TRUE(alive.expired());
}

TEST(PurchaseTable, ABlockMostlyUnusedIsLetGoWithTheTextsCopied) {
  for (const size_t rows : {size_t{3}, size_t{400}}) {
    // 1,000 filler bytes and 8 of names make 1,008, so the limit is 252. Even rows take Luis, 4
    // bytes, and odd ones Ana, 3: three rows use 4 + 3 + 4 = 11, and 400 use 200 * 7 = 1,400.
    auto texts = std::make_shared<const std::string>(std::string(1000, 'x') + "Ana|Luis");
    std::weak_ptr<const std::string> alive = texts;
    PurchaseTable t({"Nombre"});
    t.share_texts(block_of(texts));
    const std::string_view names = std::string_view(*texts).substr(1000);
    for (size_t i = 0; i < rows; ++i) {
      t.append_row(std::vector<CellRef>{text(i % 2 ? names.substr(0, 3) : names.substr(4))});
    }
    // A copy with the views still in it, to compare against; it holds the block too, so it has to
    // go before alive is checked.
    PurchaseTable before = t;
    texts.reset();
    t.release_sparse_shared_texts();
    EXPECT_EQ(t, before);
    EXPECT_EQ(t.cell(1, 0).text, "Ana");
    EXPECT_EQ(t.cell(rows - 1, 0).text, rows % 2 ? "Luis" : "Ana");
    before = PurchaseTable();
    // 3 rows use 11 bytes of 1,008: let go; 400 rows use 1,400: kept.
    EXPECT_EQ(alive.expired(), rows == 3) << rows;
  }
}

TEST(PurchaseTable, ColumnFindsTheFirstExactHeading) {
  // The first heading has a trailing blank and so does not match, which leaves index 1 ahead of
  // the equal one at 2.
  PurchaseTable t({"Telefono ", "Telefono", "Telefono"});
  EXPECT_EQ(t.column("Telefono"), 1u);
  EXPECT_FALSE(t.column("telefono"));
  EXPECT_EQ(t.column_count(), 3u);
  EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace vt
