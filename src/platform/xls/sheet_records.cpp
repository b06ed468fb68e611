#include "platform/xls/sheet_records.h"

#include <string>

#include "platform/xls/sheet_reader.h"
#include "platform/xlsx/cell_values.h"

namespace vt::platform::xls {
namespace {

constexpr uint16_t kWorksheetSubstream = 0x0010;
constexpr uint16_t kChartSubstream = 0x0020;
constexpr int kMostNesting = 8;
constexpr const char* kMissingString = "falta el texto (registro STRING) de una fórmula";

bool is_cell_record(uint16_t type) {
  switch (type) {
    case record::kFormula: case record::kMulRk: case record::kMulBlank: case record::kRString:
    case record::kLabelSst: case record::kBlank: case record::kNumber: case record::kLabel:
    case record::kBoolErr: case record::kRk:
      return true;
    default:
      return false;
  }
}

}  // namespace

Status SheetReader::read() {
  Status bof = check_bof();
  if (!bof) return bof;
  if (globals_.strings.size() > 0) rows_.shared_texts(globals_.strings.texts());
  Record record;
  while (!stopped_ && !done_) {
    if (!reader_.next(record)) {
      return damaged_record(reader_.position(), reader_.cut() ? "registro cortado al final"
                                                              : "la hoja termina sin su registro EOF");
    }
    Status taken = take(record);
    if (!taken) return taken;
  }
  if (!stopped_) rows_.finish();
  return Ok{};
}

Status SheetReader::check_bof() {
  Record bof;
  if (globals_.first_sheet >= stream_.size() || !reader_.next(bof) || bof.type != record::kBof ||
      bof.body.size() < 4 || u16_at(bof.body, 0) != kBiff8) {
    return damaged_record(globals_.first_sheet, "la primera hoja no empieza donde el libro dice");
  }
  if (u16_at(bof.body, 2) == kChartSubstream) {
    return make_error("la primera hoja del libro es un gráfico, no una hoja de datos");
  }
  if (u16_at(bof.body, 2) != kWorksheetSubstream) {
    return damaged_record(bof.offset, "la primera hoja no es una hoja de datos");
  }
  return Ok{};
}

Status SheetReader::take(const Record& record) {
  if (record.type == record::kBof) {
    if (++depth_ > kMostNesting) return damaged_record(record.offset, "demasiados anidamientos");
    return Ok{};
  }
  if (record.type == record::kEof) return --depth_ == 0 ? end_of_sheet(record) : Status(Ok{});
  if (depth_ != 1) return Ok{};  // inside an embedded chart
  if (pending_string_ && is_cell_record(record.type)) {
    return damaged_record(record.offset, kMissingString);
  }
  switch (record.type) {
    case record::kLabelSst: return take_label_sst(record);
    case record::kLabel:
    case record::kRString: return take_label(record);
    case record::kNumber: return take_number(record);
    case record::kRk: return take_rk(record);
    case record::kMulRk: return take_mulrk(record);
    case record::kBoolErr: return take_boolerr(record);
    case record::kFormula: return take_formula(record);
    case record::kString: return take_string(record);
    case record::kDimension: take_dimension(record); return Ok{};
    default: return Ok{};  // blanks and everything else leave no value
  }
}

Status SheetReader::end_of_sheet(const Record& record) {
  if (pending_string_) return damaged_record(record.offset, kMissingString);
  done_ = true;
  if (!row_.flush()) stopped_ = true;
  return Ok{};
}

Status SheetReader::begin_cell(const Record& record, uint16_t row, uint16_t column, uint16_t format) {
  if (column >= xlsx::kMaxColumns) {
    return damaged_record(record.offset, "columna fuera de rango (más allá de XFD)");
  }
  if (!globals_.valid_format(format)) {
    return damaged_record(record.offset, "índice de estilo fuera de rango (" + std::to_string(format) + ")");
  }
  const uint32_t before = row_.row();
  if (!row_.move_to(row)) {
    if (rows_.stopped()) {
      stopped_ = true;
      return Ok{};
    }
    return damaged_record(record.offset, "celda de la fila " + std::to_string(row + 1) +
                                             " después de la fila " + std::to_string(before + 1) +
                                             ": las celdas no van en orden");
  }
  return Ok{};
}

Status read_sheet_records(std::string_view stream, const WorkbookGlobals& globals, SheetRows& rows) {
  return SheetReader(stream, globals, rows).read();
}

}  // namespace vt::platform::xls
