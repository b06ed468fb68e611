// Items read whole by the shared-strings handler must give exactly what the
// scanner gives reading them element by element (fed one byte at a time, no
// item is ever whole in a piece): the same texts, the same failures at the
// same places.
#include "platform/xlsx/shared_strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/testing/feed_in_pieces.h"
#include "platform/testing/zip_builder.h"
#include "platform/xlsx/cell_values.h"

namespace vt::platform::xlsx {
namespace {

struct Outcome {
  bool ok = false;
  std::string reason;
  uint64_t offset = 0;
  std::vector<std::string> texts;
};

Outcome read(const std::string& xml, size_t piece) {
  SharedStrings table;
  SharedStringsHandler handler(table);
  XmlScanner<SharedStringsHandler> scanner(handler);
  bool ok = testing::feed_in_pieces(scanner, xml, piece);
  Outcome out{ok, scanner.error_reason(), scanner.error_offset(), {}};
  for (size_t i = 0; i < table.size(); ++i) out.texts.emplace_back(table.at(i));
  return out;
}

std::string random_item(std::mt19937& rng, bool broken) {
  if (broken) {
    switch (rng() % 3) {
      case 0: return "<si><t>\xC3(</t></si>";                              // not UTF-8
      case 1: return "<si><t>" + std::string(32768, 'x') + "</t></si>";  // too long
      default: return "<si><t>a</t></ti>";                                // wrong end tag
    }
  }
  switch (rng() % 9) {
    case 0: return "<si><t>Ana</t></si>";
    case 1: return "<si><t>cliente" + std::to_string(rng() % 1000) + "@ejemplo.co</t></si>";
    case 2: return "<si><t xml:space=\"preserve\"> Luis </t></si>";
    case 3: return "<si><t></t></si>";
    case 4: return "<si><t>Pe&amp;a</t></si>";
    case 5: return "<si><r><t>Tele</t></r><r><rPr><b/></rPr><t>fono</t></r><rPh><t>x</t></rPh></si>";
    case 6: return "<si><t>_x0041_B</t></si>";
    case 7: return "<si>\n<t>Mar\xC3\xAD" "a</t></si>";
    default: return "<si><t/></si>";
  }
}

TEST(SharedStringsHandler, ItemsReadWholeGiveWhatTheScannerGives) {
  std::mt19937 rng(23);
  size_t failures = 0;
  for (int round = 0; round < 200; ++round) {
    std::string xml = std::string("<sst xmlns=\"") + testing::kMainNamespace + "\">";
    const int items = 1 + static_cast<int>(rng() % 30);
    const int broken = round % 4 == 3 ? static_cast<int>(rng() % items) : -1;
    for (int i = 0; i < items; ++i) xml += random_item(rng, i == broken);
    xml += "</sst>";
    const Outcome whole = read(xml, xml.size());
    for (size_t piece : {size_t{1}, size_t{37}}) {
      const Outcome split = read(xml, piece);
      ASSERT_EQ(whole.ok, split.ok) << xml.substr(0, 300);
      EXPECT_EQ(whole.reason, split.reason);
      EXPECT_EQ(whole.offset, split.offset);
      ASSERT_EQ(whole.texts, split.texts);
    }
    failures += !whole.ok;
  }
  EXPECT_EQ(failures, 50u);  // every broken table failed
}

// An item past the longest raw text a cell may take fails whether it is read
// whole or element by element, with or without an escape to decode (only the
// reason is compared: where it lands depends on the pieces).
TEST(SharedStringsHandler, ItemTooLongFailsReadWholeOrInPieces) {
  for (const std::string& start : {std::string("a"), std::string("_x0041_")}) {
    const std::string xml = std::string("<sst xmlns=\"") + testing::kMainNamespace + "\"><si><t>" +
                            start + std::string(kMaxRawCellBytes, 'x') + "</t></si></sst>";
    for (size_t piece : {xml.size(), size_t{4096}}) {
      const Outcome out = read(xml, piece);
      EXPECT_FALSE(out.ok) << start << " " << piece;
      EXPECT_EQ(out.reason, "texto de celda de más de 32.767 caracteres") << start << " " << piece;
      EXPECT_TRUE(out.texts.empty());
    }
  }
}

}  // namespace
}  // namespace vt::platform::xlsx
