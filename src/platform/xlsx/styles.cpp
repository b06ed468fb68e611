/*
 * Works out, for each cell style, whether it shows numbers as dates. StylesPart collects custom
 * formats and the format id of each cellXfs entry during the parse, and date_styles joins the two
 * afterwards, so the sections may come in either order.
 */
#include "platform/xlsx/styles.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/xlsx/number_format.h"
#include "platform/xlsx/small_part.h"

namespace vt::platform::xlsx {
namespace {

// -1 when absent or not a number.
int64_t number_attribute(const char* value) {
  if (value == nullptr) return -1;
  int64_t number = -1;
  const char* end = value + std::strlen(value);
  auto [ptr, ec] = std::from_chars(value, end, number);
  // The whole value must be digits: "14" gives 14, while "14x", "", "-3" and a number too large
  // for int64_t give -1.
  if (ec != std::errc() || ptr != end || number < 0) return -1;
  return number;
}

class StylesPart : public SmallPartHandler {
 public:
  void start(XmlName name, const XmlAttributes& attributes, int depth) override {
    if (depth == 2) {
      // The section matters because xf elements also appear under cellStyleXfs, and counting those
      // would shift the style indexes.
      section_ = name.local == "numFmts" ? kNumFmts : name.local == "cellXfs" ? kCellXfs : kOther;
    } else if (depth == 3 && section_ == kNumFmts && name.local == "numFmt") {
      int64_t id = number_attribute(attributes.find("numFmtId"));
      const char* code = attributes.find("formatCode");
      if (id >= 0) custom_date_[id] = code != nullptr && is_date_format_code(code);
    } else if (depth == 3 && section_ == kCellXfs && name.local == "xf") {
      int64_t id = number_attribute(attributes.find("numFmtId"));
      // An entry without a usable id is still added, as format 0: its position is the style index
      // cells refer to.
      xf_formats_.push_back(id < 0 ? 0 : id);
    }
  }
  void end(int depth) override {
    if (depth == 2) section_ = kOther;
  }

  std::vector<bool> date_styles() const {
    std::vector<bool> result;
    result.reserve(xf_formats_.size());
    for (int64_t id : xf_formats_) {
      auto custom = custom_date_.find(id);
      // A custom format takes precedence over the built-in one with the same id. The range check
      // comes before the cast, so 2147483648 gives false instead of being narrowed to another id.
      result.push_back(custom != custom_date_.end()
                           ? custom->second
                           : id <= INT32_MAX && is_builtin_date_format(static_cast<int>(id)));
    }
    return result;
  }

 private:
  enum Section { kOther, kNumFmts, kCellXfs };
  Section section_ = kOther;
  std::unordered_map<int64_t, bool> custom_date_;
  std::vector<int64_t> xf_formats_;
};

}  // namespace

Result<CellStyles> CellStyles::read(ZipArchive& archive, uint64_t index) {
  StylesPart part;
  Status parsed = parse_small_part(archive, index, part);
  if (!parsed) return parsed.error();
  CellStyles styles;
  styles.is_date_ = part.date_styles();
  return styles;
}

}  // namespace vt::platform::xlsx
