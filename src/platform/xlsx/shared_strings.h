// The shared-strings table of a workbook and the handler that fills it from
// the shared-strings part (rich-text runs joined, phonetic runs left out).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_scanner.h"

namespace vt::platform::xlsx {

// Texts stored in blocks that never move, so views into them stay valid for
// the table's lifetime. Memory grows with the texts actually found.
class SharedStrings {
 public:
  size_t size() const { return strings_.size(); }
  std::string_view at(size_t index) const { return strings_[index]; }
  void add(std::string_view text);

 private:
  static constexpr size_t kFirstBlockSize = 16 * 1024;
  static constexpr size_t kBlockSize = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_used_ = 0;
  size_t block_capacity_ = 0;
  std::vector<std::string_view> strings_;
};

// XmlScanner handler for the shared-strings part.
class SharedStringsHandler {
 public:
  explicit SharedStringsHandler(SharedStrings& table) : table_(table) {}

  bool start(std::string_view local_name, std::span<const XmlAttr> attrs, int depth);
  bool end(int depth);
  bool text_wanted() const { return capturing_; }
  bool text(std::string_view piece);
  std::string error_reason() const { return error_; }

 private:
  enum Kind : uint8_t { kOther, kRoot, kItem, kItemText, kRun, kRunText };
  bool fail(std::string reason);

  SharedStrings& table_;
  Kind path_[kMaxXmlDepth + 1] = {};
  bool capturing_ = false;
  std::string text_;
  std::string error_;
};

}  // namespace vt::platform::xlsx
