// Every workbook of the hostile corpus ends in its own clear error (or, for
// those that only look dangerous, loads), without a crash or a hang. Time and
// memory are shown by scripts/hostile-check, not asserted here.
#include <gtest/gtest.h>

#include "platform/testing/captured_sheet.h"
#include "platform/testing/hostile_corpus.h"
#include "platform/testing/temp_dir.h"

namespace vt::platform {
namespace {

using testing::hostile_corpus;
using testing::read_captured;

void expect_outcome(const testing::HostileCase& c, const Result<testing::CapturedSheet>& sheet) {
  if (c.expected_error.empty()) {
    ASSERT_TRUE(sheet) << sheet.error().message;
    EXPECT_EQ(sheet->headings, (std::vector<std::string>{"Nombre", "Telefono"}));
  } else {
    ASSERT_FALSE(sheet);
    EXPECT_NE(sheet.error().message.find(c.expected_error), std::string::npos)
        << sheet.error().message;
  }
}

TEST(HostileWorkbooks, EachEndsInItsErrorFromMemoryAndFromAFile) {
  testing::TempDir dir;
  for (const testing::HostileCase& c : hostile_corpus()) {
    SCOPED_TRACE(c.name);
    expect_outcome(c, read_captured(c.bytes));
    const std::string path = dir.file(c.name + ".xlsx");
    testing::write_file(path, c.bytes);
    expect_outcome(c, testing::read_captured_file(path));
  }
}

}  // namespace
}  // namespace vt::platform
