// Every workbook of the hostile corpus ends in its own clear error (or, for
// those that only look dangerous, loads), without a crash or a hang. Time and
// memory are shown by scripts/hostile-check, not asserted here.
#include <gtest/gtest.h>

#include "platform/testing/captured_sheet.h"
#include "platform/testing/hostile_corpus.h"

namespace vt::platform {
namespace {

using testing::hostile_corpus;
using testing::read_captured;

TEST(HostileWorkbooks, EachEndsInItsError) {
  for (const testing::HostileCase& c : hostile_corpus()) {
    SCOPED_TRACE(c.name);
    Result<testing::CapturedSheet> sheet = read_captured(c.bytes);
    if (c.expected_error.empty()) {
      ASSERT_TRUE(sheet) << sheet.error().message;
      EXPECT_EQ(sheet->headings, (std::vector<std::string>{"Nombre", "Telefono"}));
    } else {
      ASSERT_FALSE(sheet);
      EXPECT_NE(sheet.error().message.find(c.expected_error), std::string::npos)
          << sheet.error().message;
    }
  }
}

}  // namespace
}  // namespace vt::platform
