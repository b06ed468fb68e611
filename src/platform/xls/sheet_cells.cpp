#include "platform/xls/sheet_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "base/datetime.h"
#include "platform/xlsx/cell_values.h"

namespace vt::platform::xls {
namespace {

// BOOLERR, the shortest record that holds a value: what a sheet's bytes
// could hold, to bound the row count its DIMENSION record declares.
constexpr uint64_t kSmallestValueRecord = 12;
constexpr uint16_t kSpecialResult = 0xFFFF;  // a formula's result that is no number
constexpr size_t kCellHeader = 6;            // row, column, format

Error too_short(const Record& record) {
  return damaged_record(record.offset, "registro de celda demasiado corto");
}

// An RK number: a 30-bit integer or the high 30 bits of a double, divided by
// 100 when the lowest bit says so.
double rk_value(uint32_t rk) {
  double value;
  if ((rk & 2) != 0) {
    value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) != 0 ? value / 100 : value;
}

double double_at(std::string_view bytes, size_t at) {
  const uint64_t bits = u32_at(bytes, at) | uint64_t{u32_at(bytes, at + 4)} << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The text of an error value, as the xlsx reader gives error cells.
const char* error_text(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#GETTING_DATA";
    default: return nullptr;
  }
}

}  // namespace

Status SheetReader::take_label_sst(const Record& record) {
  if (record.body.size() < 10) return too_short(record);
  const std::string_view b = record.body;
  Status begun = begin_cell(record, u16_at(b, 0), u16_at(b, 2), u16_at(b, 4));
  if (!begun || stopped_) return begun;
  const uint32_t index = u32_at(b, 6);
  if (index >= globals_.strings.size()) {
    return damaged_record(record.offset,
                          "índice de texto compartido fuera de rango (" + std::to_string(index) + ")");
  }
  const std::string_view text = globals_.strings.at(index);
  CellRef* cell = row_.cell(u16_at(b, 2));
  if (cell != nullptr && !text.empty()) {
    cell->type = CellType::kText;
    cell->text = text;  // the table outlives the row
  }
  return Ok{};
}

Status SheetReader::take_label(const Record& record) {
  if (record.body.size() < kCellHeader) return too_short(record);
  const std::string_view b = record.body;
  Status begun = begin_cell(record, u16_at(b, 0), u16_at(b, 2), u16_at(b, 4));
  if (!begun || stopped_) return begun;
  ContinuedBytes bytes(b.substr(kCellHeader));
  return set_text(record, u16_at(b, 2), bytes);
}

Status SheetReader::set_text(const Record& record, uint16_t column, ContinuedBytes& bytes) {
  std::string reason = read_text(bytes, 2, text_, scratch_);
  if (reason.empty()) {
    if (std::optional<std::string> problem = xlsx::check_cell_text(text_)) reason = *problem;
  }
  if (!reason.empty()) return damaged_record(record.offset, reason);
  row_.set_text(column, text_);
  return Ok{};
}

Status SheetReader::take_number(const Record& record) {
  if (record.body.size() < 14) return too_short(record);
  const std::string_view b = record.body;
  Status begun = begin_cell(record, u16_at(b, 0), u16_at(b, 2), u16_at(b, 4));
  if (!begun || stopped_) return begun;
  return set_number(record, u16_at(b, 2), u16_at(b, 4), double_at(b, 6));
}

Status SheetReader::take_rk(const Record& record) {
  if (record.body.size() < 10) return too_short(record);
  const std::string_view b = record.body;
  Status begun = begin_cell(record, u16_at(b, 0), u16_at(b, 2), u16_at(b, 4));
  if (!begun || stopped_) return begun;
  return set_number(record, u16_at(b, 2), u16_at(b, 4), rk_value(u32_at(b, 6)));
}

// Row, first column, then a format and an RK number per cell, then the last
// column.
Status SheetReader::take_mulrk(const Record& record) {
  const std::string_view b = record.body;
  if (b.size() < 12 || (b.size() - 6) % 6 != 0) return too_short(record);
  const size_t count = (b.size() - 6) / 6;
  const uint16_t first = u16_at(b, 2);
  if (u16_at(b, b.size() - 2) != first + count - 1) {
    return damaged_record(record.offset, "registro MULRK no válido: sus columnas no cuadran");
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 4 + 6 * i;
    const uint16_t column = static_cast<uint16_t>(first + i);
    Status begun = begin_cell(record, u16_at(b, 0), column, u16_at(b, at));
    if (!begun || stopped_) return begun;
    Status set = set_number(record, column, u16_at(b, at), rk_value(u32_at(b, at + 2)));
    if (!set) return set;
  }
  return Ok{};
}

Status SheetReader::set_number(const Record& record, uint16_t column, uint16_t format,
                               double value) {
  if (!std::isfinite(value)) return damaged_record(record.offset, "número no válido");
  CellRef* cell = row_.cell(column);
  if (cell == nullptr) return Ok{};
  if (globals_.is_date(format)) {
    if (std::optional<DateTime> date_time = DateTime::from_serial(value, globals_.date1904)) {
      cell->type = CellType::kDateTime;
      cell->date_time = *date_time;
      return Ok{};
    }
  }
  cell->type = CellType::kNumber;
  cell->number = value;
  return Ok{};
}

Status SheetReader::take_boolerr(const Record& record) {
  if (record.body.size() < 8) return too_short(record);
  const std::string_view b = record.body;
  Status begun = begin_cell(record, u16_at(b, 0), u16_at(b, 2), u16_at(b, 4));
  if (!begun || stopped_) return begun;
  return set_boolean_or_error(record, u16_at(b, 2), static_cast<uint8_t>(b[6]), b[7] != 0);
}

Status SheetReader::set_boolean_or_error(const Record& record, uint16_t column, uint8_t value,
                                         bool error) {
  const char* text = error ? error_text(value) : nullptr;
  if (error && text == nullptr) {
    return damaged_record(record.offset, "código de error no válido (" + std::to_string(value) + ")");
  }
  if (!error && value > 1) return damaged_record(record.offset, "valor lógico no válido");
  CellRef* cell = row_.cell(column);
  if (cell == nullptr) return Ok{};
  if (error) {
    cell->type = CellType::kText;
    cell->text = text;
  } else {
    cell->type = CellType::kBoolean;
    cell->number = value;
  }
  return Ok{};
}

// Row, column, format, the cached result (8 bytes), options, a reserved
// word, then the formula itself, which is not read.
Status SheetReader::take_formula(const Record& record) {
  if (record.body.size() < 20) return too_short(record);
  const std::string_view b = record.body;
  const uint16_t column = u16_at(b, 2), format = u16_at(b, 4);
  Status begun = begin_cell(record, u16_at(b, 0), column, format);
  if (!begun || stopped_) return begun;
  if (u16_at(b, 12) != kSpecialResult) return set_number(record, column, format, double_at(b, 6));
  switch (static_cast<uint8_t>(b[6])) {
    case 0:  // a text, in the STRING record that follows
      pending_string_ = column;
      return Ok{};
    case 1:
      return set_boolean_or_error(record, column, static_cast<uint8_t>(b[8]), false);
    case 2:
      return set_boolean_or_error(record, column, static_cast<uint8_t>(b[8]), true);
    case 3:  // the empty text
      row_.cell(column);
      return Ok{};
    default:
      return damaged_record(record.offset, "resultado de fórmula de tipo desconocido");
  }
}

// The text a formula gave, going on in CONTINUE records when long. A STRING
// record after no text formula is left alone.
Status SheetReader::take_string(const Record& record) {
  ContinuedBytes bytes(record.body);
  Record more;
  while (reader_.continues() && reader_.next(more)) bytes.add(more.body);
  if (!pending_string_) return Ok{};
  const uint16_t column = *pending_string_;
  pending_string_.reset();
  return set_text(record, column, bytes);
}

void SheetReader::take_dimension(const Record& record) {
  if (record.body.size() < 14) return;
  const uint64_t sheet_bytes = stream_.size() - globals_.first_sheet;
  rows_.size_hint(std::min<uint64_t>(u32_at(record.body, 4), sheet_bytes / kSmallestValueRecord));
}

}  // namespace vt::platform::xls
