// The handler that reads a worksheet part, row by row, into SheetRows.
//
// Only sheetData/row/c and the value and inline-string elements of a cell are
// looked at. A cell without a reference takes the column after the previous
// one; a row without a number the row after the previous one. Shared-string
// and style indexes are checked, and so are columns (up to XFD) and rows (up
// to 1,048,576); nothing is sized by what the sheet declares about itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cell.h"
#include "platform/xlsx/cell_values.h"
#include "platform/sheet_rows.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/xml_fast_read.h"
#include "platform/xlsx/xml_scanner.h"

namespace vt::platform::xlsx {

class SheetHandler {
 public:
  // `most_rows` bounds the row count passed on from the sheet's declared
  // dimension (what the part's size could hold).
  // `mend`: a cell whose value cannot be read (a text that is not
  // well-formed UTF-8, a number or truth value that is none, a shared-text
  // or style index out of range) does not fail the read: a text arrives
  // mended (mend_utf8), anything else as an empty cell (a bad style as none).
  SheetHandler(const SharedStrings& strings, const CellStyles& styles, bool date1904,
               SheetRows& rows, uint64_t most_rows, bool mend = false)
      : strings_(strings), styles_(styles), date1904_(date1904), rows_(rows),
        most_rows_(most_rows), mend_(mend) {}

  bool start(std::string_view local_name, std::span<const XmlAttr> attrs, int depth);
  bool end(int depth);
  bool text_wanted() const { return capture_ != nullptr; }
  bool text(std::string_view piece);
  std::string error_reason() const { return error_; }

  // Rows of the usual shape (cells holding a value or an inline string,
  // after a formula or not, no references in the texts read) are read whole, a good deal faster than element by element;
  // anything else is left to the scanner. See XmlScanner.
  bool fast_wanted(int depth) const { return path_[depth] == kSheetData; }
  FastScan scan_fast(const char* p, const char* end, int depth);

 private:
  enum Kind : uint8_t {
    kOther,
    kRoot,
    kDimension,
    kSheetData,
    kRow,
    kCell,
    kValue,
    kInline,
    kInlineText,
    kRun,
    kRunText
  };
  enum class ValueType : uint8_t {
    kNumber,
    kSharedString,
    kInlineString,
    kFormulaString,
    kBoolean,
    kError,
    kIsoDate
  };
  // Where a text cell's text is, until the row ends.
  enum class TextSource : uint8_t { kNone, kArena, kShared };
  struct PendingText {
    TextSource source = TextSource::kNone;
    size_t start = 0;   // arena offset, or shared-string index
    size_t length = 0;  // arena texts only
  };

  FastScan take_usual_cell(const char* q, const char* end, fast_read::ByteMarks& marks);
  struct PlainCell {
    uint32_t column = 0;
    uint64_t style = 0;
    ValueType type = ValueType::kNumber;
    const char* value_at = nullptr;
    const char* value_end = nullptr;  // at its </v></c>
  };
  static bool read_plain_cell(const char* q, const char* end, PlainCell& cell);
  FastScan take_value(const char* value_at, const char* value_end, const char* end_tag,
                      const char* next);
  FastScan take_fast_cell(const char* q, const char* end, fast_read::ByteMarks& marks, int depth);

  Kind classify(std::string_view local_name, int depth) const;
  void read_dimension(std::span<const XmlAttr> attrs);
  bool begin_row(std::span<const XmlAttr> attrs);
  // Reads a row's r attribute into `number` (kept when not above the rows before).
  bool read_row_number(std::string_view value, uint64_t& number);
  // What begin_row does once the row's number is known.
  bool start_row(uint64_t number);
  bool end_row();
  bool deliver_pending();
  bool begin_cell(std::span<const XmlAttr> attrs);
  // A cell's r and s attributes; false (the reason given) when not readable.
  bool read_reference(std::string_view value, uint32_t& column) {
    const std::optional<uint32_t> written = parse_column(value);
    if (!written) [[unlikely]] return bad_reference(value);
    column = *written;
    return true;
  }
  bool read_style(std::string_view value, uint64_t& style) {
    const std::optional<uint64_t> written = parse_index(value);
    if (!written) [[unlikely]] return bad_style(value);
    style = *written;
    return true;
  }
  bool bad_reference(std::string_view value);
  bool bad_style(std::string_view value);
  static ValueType value_type(std::string_view t);
  // What begin_cell does once the cell's attributes are read.
  bool start_cell(uint32_t column, ValueType type, uint64_t style) {
    if (column >= kMaxColumns || !styles_.valid(style)) [[unlikely]] {
      if (!unusual_cell_start(column, style)) return false;
    }
    type_ = type;
    style_ = style;
    column_ = column;
    next_column_ = column + 1;
    keep_ = column < column_limit_;
    has_inline_ = false;
    value_.clear();
    return true;
  }
  // A column beyond XFD or a style out of range: false (the reason given),
  // or the style mended.
  bool unusual_cell_start(uint32_t column, uint64_t& style);
  bool end_cell() { return end_cell(value_); }
  // Ends the cell whose value element held `raw` (as written, references
  // decoded).
  bool end_cell(std::string_view raw);
  bool store_text_from_arena(size_t from);
  bool store_value_text(std::string_view raw);
  bool store_empty();
  // The cell of column_ in the row, emptied; the usual case (the column
  // after the last one used, room kept from earlier rows) inline.
  CellRef& slot() {
    if (column_ == row_width_ && column_ < cells_.size()) {
      ++row_width_;
      texts_[column_] = PendingText{};
      return cells_[column_] = CellRef{};
    }
    return grow_slot();
  }
  CellRef& grow_slot();
  bool fail(std::string reason);

  const SharedStrings& strings_;
  const CellStyles& styles_;
  const bool date1904_;
  SheetRows& rows_;
  const uint64_t most_rows_;
  const bool mend_;
  Kind path_[kMaxXmlDepth + 1] = {};

  // The row being read. Its text cells get their views only once the row is
  // complete: inline texts live in the arena, which may move while it grows,
  // and the shared strings are looked up together, their loads under way.
  uint64_t row_number_ = 0;
  uint32_t next_column_ = 0;
  uint32_t column_limit_ = 0;
  std::vector<CellRef> cells_;  // the first row_width_ are this row's
  size_t row_width_ = 0;
  std::vector<PendingText> texts_;
  std::string arena_;

  // The row before it, complete but not yet delivered: a row goes out once
  // the next one has been read (or the sheet data ends), so that the shared
  // texts it points to, scattered over the table, have had time to arrive
  // in the cache by then. Its buffers trade places with the row's.
  bool pending_ = false;
  uint64_t pending_number_ = 0;
  std::vector<CellRef> pending_cells_;
  size_t pending_width_ = 0;
  std::vector<PendingText> pending_texts_;
  std::string pending_arena_;

  // The cell being read.
  uint32_t column_ = 0;
  ValueType type_ = ValueType::kNumber;
  uint64_t style_ = 0;
  bool keep_ = false;
  bool has_inline_ = false;
  size_t inline_start_ = 0;
  std::string value_;
  std::string* capture_ = nullptr;
  size_t capture_start_ = 0;

  std::string error_;

  // The attributes of the row or cell scan_fast reads, kept from one to the next.
  std::vector<XmlAttr> fast_attrs_;
};

extern template class XmlScanner<SheetHandler>;

}  // namespace vt::platform::xlsx
