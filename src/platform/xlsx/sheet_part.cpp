#include "platform/xlsx/sheet_part.h"

#include <algorithm>
#include <cstring>

#include "platform/xlsx/cell_values.h"
#include "platform/xlsx/xml_fast_read.h"
#include "platform/xlsx/xml_text.h"

namespace vt::platform::xlsx {
namespace {

std::string_view strip_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string quoted(std::string_view value) {
  return "«" + excerpt(value) + "»";
}

}  // namespace

using fast_read::ByteMarks;
using fast_read::plain_text;
using fast_read::read_attrs;
using fast_read::skip_blanks;
using fast_read::starts;
using fast_read::tag_named;

namespace {

// The first '<' at or after q: the end of a text whose references are not
// read (the scanner skips such text as it stands), or null.
const char* markup_after(const char* q, const char* end, ByteMarks& marks) {
  for (;;) {
    q = marks.text_end(q);
    if (q == end) return nullptr;
    if (*q == '<') return q;
    ++q;
  }
}

}  // namespace

// The row is taken as it is read, cell by cell, each cell once its tags
// are known to be whole and of the usual shape (blanks between the tags
// allowed, as writers that indent their XML put them). A later part of unusual
// shape leaves the whole row to the scanner after all, as though nothing had
// been read: of what taking its first cells changed, only the row number
// outlives the begin_row that the scanner's reading calls again.
FastScan SheetHandler::scan_fast(const char* p, const char* end, int depth) {
  const char* q = tag_named(p, end, "row");
  if (q == nullptr) return {};
  bool self_closing = false;
  ByteMarks marks(p, end);
  // Only the row's number matters; a row that writes it twice is left to the scanner.
  std::string_view number_written;
  bool numbered = false;
  q = fast_read::each_attr(q, end, marks, self_closing,
                           [&](std::string_view name, std::string_view value) {
                             if (name.size() != 1 || name[0] != 'r') return true;
                             if (numbered) return false;
                             numbered = true;
                             number_written = value;
                             return true;
                           });
  if (q == nullptr || self_closing) return {};
  const uint64_t row_number_before = row_number_;
  path_[depth + 1] = kRow;
  uint64_t number = row_number_ + 1;
  if ((numbered && !read_row_number(number_written, number)) || !start_row(number)) {
    return {nullptr, p};
  }
  for (q = skip_blanks(q, end); !starts(q, end, "</row>"); q = skip_blanks(q, end)) {
    FastScan cell = take_usual_cell(q, end, marks);
    if (cell.next == nullptr && cell.fail_at == nullptr) {
      cell = take_fast_cell(q, end, marks, depth + 2);
    }
    if (cell.fail_at != nullptr) return cell;
    if (cell.next == nullptr) {
      row_number_ = row_number_before;
      return {};
    }
    q = cell.next;
  }
  if (!end_row()) return {nullptr, q};
  return {q + 6, nullptr};
}

// Reads the cell at q if it is written exactly as writers write nearly every
// cell, <c r="B7" s="1" t="s"><v>12</v></c>: the reference first, a style
// and a one-letter type of s or n (each optional) after it in that order,
// single spaces, a value without references. Byte by byte, no search; false
// (nothing read) for anything else, which the general reading takes. What it
// reads is what parse_column, parse_index and value_type read from the same
// attributes.
bool SheetHandler::read_plain_cell(const char* q, const char* end, PlainCell& cell) {
  // The fixed parts alone take this much: <c r="A1"><v></v></c>
  if (end - q < 22 || std::memcmp(q, "<c r=\"", 6) != 0) return false;
  const char* p = q + 6;
  uint32_t column = 0;
  const char* const letters = p;
  while (p < end && *p >= 'A' && *p <= 'Z' && p - letters < 3) {
    column = column * 26 + static_cast<uint32_t>(*p - 'A' + 1);
    ++p;
  }
  if (p == letters || p == end || *p < '0' || *p > '9') return false;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  if (end - p < 16 || *p != '"') return false;  // "><v></v></c> at least
  ++p;
  cell.column = column - 1;
  cell.style = 0;
  cell.type = ValueType::kNumber;
  if (std::memcmp(p, " s=\"", 4) == 0) {
    p += 4;
    const char* const digits = p;
    uint64_t style = 0;
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 9) {
      style = style * 10 + static_cast<uint64_t>(*p - '0');
      ++p;
    }
    if (p == digits || end - p < 16 || *p != '"') return false;
    ++p;
    cell.style = style;
  }
  if (std::memcmp(p, " t=\"", 4) == 0) {
    if (end - p < 22 || p[5] != '"') return false;
    if (p[4] == 's') {
      cell.type = ValueType::kSharedString;
    } else if (p[4] != 'n') {
      return false;
    }
    p += 6;
  }
  if (std::memcmp(p, "><v>", 4) != 0) return false;
  p += 4;
  const char* const value = p;
  while (p < end && *p != '<' && *p != '&') ++p;
  if (end - p < 8 || std::memcmp(p, "</v></c>", 8) != 0) return false;
  cell.value_at = value;
  cell.value_end = p;
  return true;
}

// Takes the cell at q if it has the shape nearly every cell has: a value or
// nothing (no formula, no inline string, no blanks between its tags), and r,
// s and t each written once at most. Makes the calls take_fast_cell would,
// without gathering the attributes first; leaves anything else (nothing
// called) to take_fast_cell.
FastScan SheetHandler::take_usual_cell(const char* q, const char* end, ByteMarks& marks) {
  PlainCell plain;
  if (read_plain_cell(q, end, plain)) {
    if (!start_cell(plain.column, plain.type, plain.style)) return {nullptr, q};
    return take_value(plain.value_at, plain.value_end, plain.value_end + 4, plain.value_end + 8);
  }
  const char* p = tag_named(q, end, "c");
  if (p == nullptr) return {};
  std::string_view reference, style_written, type_written;
  enum : uint8_t { kReference = 1, kStyle = 2, kType = 4 };
  uint8_t seen = 0;
  bool style_first = false;  // the style is read (and may fail) before the reference
  bool self_closing = false;
  p = fast_read::each_attr(p, end, marks, self_closing,
                           [&](std::string_view name, std::string_view value) {
                             if (name.size() != 1) return true;
                             uint8_t bit = 0;
                             switch (name[0]) {
                               case 'r':
                                 bit = kReference;
                                 reference = value;
                                 break;
                               case 's':
                                 bit = kStyle;
                                 style_written = value;
                                 style_first = (seen & kReference) == 0;
                                 break;
                               case 't':
                                 bit = kType;
                                 type_written = value;
                                 break;
                               default:
                                 return true;
                             }
                             if (seen & bit) return false;
                             seen |= bit;
                             return true;
                           });
  if (p == nullptr) return {};
  const char* value_at = nullptr;
  const char* value_end = nullptr;
  const char* end_tag = nullptr;  // </c>
  const char* next = p;
  if (!self_closing) {
    if (starts(p, end, "<v>")) {
      value_at = p + 3;
      value_end = plain_text(value_at, end, marks);
      if (value_end == nullptr || !starts(value_end, end, "</v></c>")) return {};
      end_tag = value_end + 4;
    } else if (starts(p, end, "</c>")) {
      end_tag = p;
    } else {
      return {};
    }
    next = end_tag + 4;
  }

  // What begin_cell does, in the order it reads the attributes.
  uint32_t column = next_column_;
  uint64_t style = 0;
  if ((seen & kStyle) && style_first && !read_style(style_written, style)) return {nullptr, q};
  if ((seen & kReference) && !read_reference(reference, column)) return {nullptr, q};
  if ((seen & kStyle) && !style_first && !read_style(style_written, style)) return {nullptr, q};
  ValueType type = ValueType::kNumber;
  if (seen & kType) {
    type = type_written.size() == 1 && type_written[0] == 's' ? ValueType::kSharedString
                                                              : value_type(type_written);
  }
  if (!start_cell(column, type, style)) return {nullptr, q};
  if (value_at == nullptr) {
    if (!end_cell()) return {nullptr, self_closing ? q : end_tag};
    return {next, nullptr};
  }
  return take_value(value_at, value_end, end_tag, next);
}

// The value of a cell begun (start_cell) and of the usual shape, between
// value_at and value_end, </c> at end_tag and the next markup at next.
FastScan SheetHandler::take_value(const char* value_at, const char* value_end,
                                  const char* end_tag, const char* next) {
  const std::string_view value(value_at, static_cast<size_t>(value_end - value_at));
  if (!keep_) return {next, nullptr};
  if (value.size() > kMaxRawCellBytes) {
    fail(kCellTooLong);
    return {nullptr, value_at};
  }
  // A shared text's index, as nearly all are written (no blanks, in range).
  if (type_ == ValueType::kSharedString) {
    const std::optional<uint64_t> index = parse_index(value);
    if (index && *index < strings_.size()) {
      capture_ = nullptr;
      strings_.prefetch(*index);
      CellRef& cell = slot();
      cell.type = CellType::kText;
      texts_[column_] = {TextSource::kShared, *index, 0};
      return {next, nullptr};
    }
  }
  if (!end_cell(value)) return {nullptr, end_tag};
  return {next, nullptr};
}

// Takes the cell at q, at `depth`, with the calls the scanner would make for
// it, if its tags have the usual shape: where it ends, or where a call
// failed; neither (and no call made) when its shape is unusual.
FastScan SheetHandler::take_fast_cell(const char* q, const char* end, ByteMarks& marks,
                                      int depth) {
  const char* r = tag_named(q, end, "c");
  if (r == nullptr) return {};
  fast_attrs_.clear();
  bool self_closing = false;
  r = read_attrs(r, end, marks, fast_attrs_, self_closing);
  if (r == nullptr) return {};
  // The content is read before any call: a cell of unusual content must be
  // left whole to the scanner.
  enum class Content { kNothing, kValue, kInlineString } content = Content::kNothing;
  const char* text_at = nullptr;
  const char* text_end = nullptr;
  const char* end_tag = r;  // </c>
  bool formula = false;
  if (!self_closing) {
    r = skip_blanks(r, end);
    end_tag = r;
    // A formula means nothing to the handler (its value follows it), but it
    // must be well formed.
    if (const char* f = tag_named(r, end, "f")) {
      const size_t attrs_before = fast_attrs_.size();
      bool empty_f = false;
      r = read_attrs(f, end, marks, fast_attrs_, empty_f);
      fast_attrs_.resize(attrs_before);
      if (r == nullptr) return {};
      if (!empty_f) {
        r = markup_after(r, end, marks);
        if (r == nullptr || !starts(r, end, "</f>")) return {};
        r += 4;
      }
      end_tag = r = skip_blanks(r, end);
      formula = true;
    }
    if (starts(r, end, "<v>")) {
      content = Content::kValue;
      text_at = r + 3;
      text_end = plain_text(text_at, end, marks);
      if (text_end == nullptr || !starts(text_end, end, "</v>")) return {};
      end_tag = skip_blanks(text_end + 4, end);
    } else if (starts(r, end, "<is>")) {
      // The attributes of <t> (xml:space) mean nothing to the handler, but
      // they must be well formed.
      content = Content::kInlineString;
      const char* t = tag_named(skip_blanks(r + 4, end), end, "t");
      if (t == nullptr) return {};
      const size_t attrs_before = fast_attrs_.size();
      bool empty_t = false;
      text_at = read_attrs(t, end, marks, fast_attrs_, empty_t);
      fast_attrs_.resize(attrs_before);
      if (text_at == nullptr || empty_t) return {};
      text_end = plain_text(text_at, end, marks);
      if (text_end == nullptr || !starts(text_end, end, "</t>")) return {};
      const char* is_end = skip_blanks(text_end + 4, end);
      if (!starts(is_end, end, "</is>")) return {};
      end_tag = skip_blanks(is_end + 5, end);
    }
    if (!starts(end_tag, end, "</c>")) return {};
  }
  const char* const next = self_closing ? r : end_tag + 4;
  path_[depth] = kCell;
  if (formula) path_[depth + 1] = kOther;
  if (!begin_cell(fast_attrs_)) return {nullptr, q};
  switch (content) {
    case Content::kNothing:
      if (!end_cell()) return {nullptr, self_closing ? q : end_tag};
      return {next, nullptr};
    case Content::kValue: {
      // The value is read where it lies, not copied out first.
      path_[depth + 1] = kValue;
      const std::string_view value(text_at, static_cast<size_t>(text_end - text_at));
      if (keep_ && value.size() > kMaxRawCellBytes) {
        fail(kCellTooLong);
        return {nullptr, text_at};
      }
      if (!end_cell(value)) return {nullptr, end_tag};
      return {next, nullptr};
    }
    case Content::kInlineString:
      path_[depth + 1] = kInline;
      path_[depth + 2] = kInlineText;
      if (keep_ && !has_inline_) {
        has_inline_ = true;
        inline_start_ = arena_.size();
      }
      if (keep_ && has_inline_) {
        capture_ = &arena_;
        capture_start_ = inline_start_;
      }
      if (text_end != text_at && capture_ != nullptr &&
          !text(std::string_view(text_at, static_cast<size_t>(text_end - text_at)))) {
        return {nullptr, text_at};
      }
      capture_ = nullptr;
      if (!end_cell()) return {nullptr, end_tag};
      return {next, nullptr};
  }
  return {};
}

SheetHandler::Kind SheetHandler::classify(std::string_view local_name, int depth) const {
  if (depth == 1) return kRoot;
  // Called for every element of the sheet: one-letter names compared as bytes.
  const char single = local_name.size() == 1 ? local_name[0] : '\0';
  switch (path_[depth - 1]) {
    case kRoot:
      return local_name == "sheetData"   ? kSheetData
             : local_name == "dimension" ? kDimension
                                         : kOther;
    case kSheetData:
      return local_name == "row" ? kRow : kOther;
    case kRow:
      return single == 'c' ? kCell : kOther;
    case kCell:
      return single == 'v' ? kValue : local_name == "is" ? kInline : kOther;
    case kInline:  // rPh (phonetic runs) is not text
      return single == 't' ? kInlineText : single == 'r' ? kRun : kOther;
    case kRun:  // nor is rPr (run properties)
      return single == 't' ? kRunText : kOther;
    default:
      return kOther;
  }
}

bool SheetHandler::start(std::string_view local_name, std::span<const XmlAttr> attrs, int depth) {
  const Kind kind = classify(local_name, depth);
  path_[depth] = kind;
  switch (kind) {
    case kDimension:
      read_dimension(attrs);
      return true;
    case kRow:
      return begin_row(attrs);
    case kCell:
      return begin_cell(attrs);
    case kValue:
      if (keep_) {
        value_.clear();
        capture_ = &value_;
        capture_start_ = 0;
      }
      return true;
    case kInline:
      if (keep_ && !has_inline_) {
        has_inline_ = true;
        inline_start_ = arena_.size();
      }
      return true;
    case kInlineText:
    case kRunText:
      if (keep_ && has_inline_) {
        capture_ = &arena_;
        capture_start_ = inline_start_;
      }
      return true;
    default:
      return true;
  }
}

bool SheetHandler::end(int depth) {
  switch (path_[depth]) {
    case kValue:
    case kInlineText:
    case kRunText:
      capture_ = nullptr;
      return true;
    case kCell:
      return end_cell();
    case kRow:
      return end_row();
    case kSheetData:
      return deliver_pending();
    default:
      return true;
  }
}

bool SheetHandler::text(std::string_view piece) {
  if (capture_->size() - capture_start_ + piece.size() > kMaxRawCellBytes) return fail(kCellTooLong);
  capture_->append(piece);
  return true;
}

// The declared range, "A1:E1000001" (or a single cell), says how many rows
// the sheet holds; it is only passed on as a hint, and only when readable.
void SheetHandler::read_dimension(std::span<const XmlAttr> attrs) {
  for (const XmlAttr& attr : attrs) {
    if (attr.name != "ref") continue;
    const std::string_view last = attr.value.substr(attr.value.rfind(':') + 1);
    const size_t digits = last.find_first_of("0123456789");
    if (digits == std::string_view::npos || !parse_column(last)) return;
    if (std::optional<uint64_t> row = parse_index(last.substr(digits))) {
      rows_.size_hint(std::min({*row, uint64_t{kMaxRows}, most_rows_}));
    }
  }
}

bool SheetHandler::begin_row(std::span<const XmlAttr> attrs) {
  uint64_t number = row_number_ + 1;
  for (const XmlAttr& attr : attrs) {
    if (attr.name == "r" && !read_row_number(attr.value, number)) return false;
  }
  return start_row(number);
}

bool SheetHandler::read_row_number(std::string_view value, uint64_t& number) {
  std::optional<uint64_t> written = parse_index(value);
  if (!written || *written == 0) return fail("número de fila no válido: " + quoted(value));
  if (*written > row_number_) number = *written;
  return true;
}

bool SheetHandler::start_row(uint64_t number) {
  if (number > kMaxRows) return fail("fila fuera de rango (más allá de 1.048.576)");
  row_number_ = number;
  next_column_ = 0;
  column_limit_ = rows_.column_limit();
  row_width_ = 0;
  arena_.clear();
  return true;
}

bool SheetHandler::end_row() {
  // Shared texts get their views now and start loading; inline texts get
  // theirs on delivery, once their arena no longer changes place.
  for (size_t i = 0; i < row_width_; ++i) {
    if (texts_[i].source != TextSource::kShared) continue;
    cells_[i].text = strings_.at(texts_[i].start);
    __builtin_prefetch(cells_[i].text.data());
    // A text of no characters shows as nothing: the cell is empty.
    if (cells_[i].text.empty()) cells_[i].type = CellType::kEmpty;
  }
  if (!deliver_pending()) return false;
  pending_ = true;
  pending_number_ = row_number_;
  pending_width_ = row_width_;
  cells_.swap(pending_cells_);
  texts_.swap(pending_texts_);
  arena_.swap(pending_arena_);
  return true;
}

bool SheetHandler::deliver_pending() {
  if (!pending_) return true;
  pending_ = false;
  for (size_t i = 0; i < pending_width_; ++i) {
    const PendingText& text = pending_texts_[i];
    if (text.source == TextSource::kArena) {
      pending_cells_[i].text = std::string_view(pending_arena_).substr(text.start, text.length);
    }
  }
  if (!rows_.add_row(pending_number_,
                     std::span<const CellRef>(pending_cells_.data(), pending_width_))) {
    return fail("");  // asked to stop
  }
  return true;
}

bool SheetHandler::begin_cell(std::span<const XmlAttr> attrs) {
  uint32_t column = next_column_;
  ValueType type = ValueType::kNumber;
  uint64_t style = 0;
  for (const XmlAttr& attr : attrs) {
    if (attr.name.size() != 1) continue;
    switch (attr.name[0]) {
      case 'r':
        if (!read_reference(attr.value, column)) return false;
        break;
      case 't':
        type = value_type(attr.value);
        break;
      case 's':
        if (!read_style(attr.value, style)) return false;
        break;
      default:
        break;
    }
  }
  return start_cell(column, type, style);
}

bool SheetHandler::bad_reference(std::string_view value) {
  return fail("referencia de celda no válida: " + quoted(value));
}

bool SheetHandler::bad_style(std::string_view value) {
  return fail("índice de estilo no válido: " + quoted(value));
}

SheetHandler::ValueType SheetHandler::value_type(std::string_view t) {
  if (t.size() == 1) {
    switch (t[0]) {
      case 's': return ValueType::kSharedString;
      case 'n': return ValueType::kNumber;
      case 'b': return ValueType::kBoolean;
      case 'e': return ValueType::kError;
      case 'd': return ValueType::kIsoDate;
      default: break;
    }
  }
  // "str", and unknown types as text
  return t == "inlineStr" ? ValueType::kInlineString : ValueType::kFormulaString;
}

bool SheetHandler::unusual_cell_start(uint32_t column, uint64_t& style) {
  if (column >= kMaxColumns) return fail("columna fuera de rango (más allá de XFD)");
  if (!styles_.valid(style)) {
    if (!mend_) return fail("índice de estilo fuera de rango (" + std::to_string(style) + ")");
    style = 0;
  }
  return true;
}

bool SheetHandler::end_cell(std::string_view raw) {
  capture_ = nullptr;
  if (!keep_) return true;
  const std::string_view value = strip_blanks(raw);
  switch (type_) {
    case ValueType::kSharedString: {
      if (value.empty()) return store_empty();
      std::optional<uint64_t> index = parse_index(value);
      if (!index) {
        if (mend_) return store_empty();
        return fail("índice de texto compartido no válido: " + quoted(value));
      }
      if (*index >= strings_.size()) {
        if (mend_) return store_empty();
        return fail("índice de texto compartido fuera de rango (" + std::to_string(*index) + ")");
      }
      strings_.prefetch(*index);
      CellRef& cell = slot();
      cell.type = CellType::kText;
      texts_[column_] = {TextSource::kShared, *index, 0};
      return true;
    }
    case ValueType::kInlineString:
      // Some writers put an inline string's text in a value element.
      return has_inline_ ? store_text_from_arena(inline_start_) : store_value_text(raw);
    case ValueType::kFormulaString:
    case ValueType::kError:
      return store_value_text(raw);
    case ValueType::kBoolean: {
      CellRef& cell = slot();
      if (value.empty()) return true;
      if (value != "0" && value != "1" && value != "true" && value != "false") {
        if (mend_) return true;
        return fail("valor lógico no válido: " + quoted(value));
      }
      cell.type = CellType::kBoolean;
      cell.number = value == "1" || value == "true" ? 1 : 0;
      return true;
    }
    case ValueType::kIsoDate: {
      if (value.empty()) return store_empty();
      std::optional<DateTime> date_time = parse_iso_date_time(value);
      if (!date_time) return store_value_text(raw);
      CellRef& cell = slot();
      cell.type = CellType::kDateTime;
      cell.date_time = *date_time;
      return true;
    }
    case ValueType::kNumber: {
      if (value.empty()) return store_empty();
      std::optional<double> number = parse_number(value);
      if (!number) {
        if (mend_) return store_empty();
        return fail("número no válido: " + quoted(value));
      }
      CellRef& cell = slot();
      if (styles_.is_date(style_)) {
        if (std::optional<DateTime> date_time = DateTime::from_serial(*number, date1904_)) {
          cell.type = CellType::kDateTime;
          cell.date_time = *date_time;
          return true;
        }
      }
      cell.type = CellType::kNumber;
      cell.number = *number;
      return true;
    }
  }
  return true;
}

bool SheetHandler::store_text_from_arena(size_t from) {
  if (std::optional<std::string> problem = finish_cell_text(arena_, from)) {
    const std::string_view text(arena_.data() + from, arena_.size() - from);
    if (!mend_ || is_valid_utf8(text)) return fail(*problem);
    const std::string mended = mend_utf8(text);
    arena_.resize(from);
    arena_ += mended;
    if (std::optional<std::string> still = check_cell_text(mended)) return fail(*still);
  }
  if (arena_.size() == from) return store_empty();
  CellRef& cell = slot();
  cell.type = CellType::kText;
  texts_[column_] = {TextSource::kArena, from, arena_.size() - from};
  return true;
}

bool SheetHandler::store_value_text(std::string_view raw) {
  const size_t from = arena_.size();
  arena_.append(raw);
  return store_text_from_arena(from);
}

bool SheetHandler::store_empty() {
  slot();
  return true;
}

CellRef& SheetHandler::grow_slot() {
  // The row's cells live in vectors kept from row to row; the columns up to
  // this one that the row has not used yet are emptied first.
  if (column_ >= cells_.size()) {
    cells_.resize(column_ + 1);
    texts_.resize(column_ + 1);
  }
  if (row_width_ <= column_) {
    for (; row_width_ <= column_; ++row_width_) {
      cells_[row_width_] = CellRef{};
      texts_[row_width_] = PendingText{};
    }
  } else {
    cells_[column_] = CellRef{};
    texts_[column_] = PendingText{};
  }
  return cells_[column_];
}

bool SheetHandler::fail(std::string reason) {
  error_ = std::move(reason);
  return false;
}

// Instantiated here, where the handler's functions can be inlined into the
// scanner's loop.
template class XmlScanner<SheetHandler>;

}  // namespace vt::platform::xlsx
