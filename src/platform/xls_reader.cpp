#include "platform/xls_reader.h"

#include <freexl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "platform/compound_file.h"
#include "platform/sheet_rows.h"
#include "platform/xlsx/read_errors.h"

namespace vt::platform {
namespace {

class FreexlHandle {
 public:
  ~FreexlHandle() {
    if (handle_ != nullptr) freexl_close(handle_);
  }
  const void** out() { return &handle_; }
  const void* get() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

// freexl gives dates as "YYYY-MM-DD", date-times as "YYYY-MM-DD HH:MM:SS" and
// times as "HH:MM:SS"; a time alone is kept as its serial-day fraction is.
std::optional<DateTime> freexl_date_time(int type, const char* text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (type == FREEXL_CELL_TIME) {
    if (std::sscanf(text, "%d:%d:%d", &hour, &minute, &second) != 3) return std::nullopt;
    return DateTime::from_serial((hour * 3600 + minute * 60 + second) / 86400.0);
  }
  int fields = std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  if (fields != 3 && fields != 6) return std::nullopt;
  return DateTime::from_civil(year, month, day, hour, minute, second);
}

CellRef cell_from(const FreeXL_CellValue& value) {
  CellRef cell;
  switch (value.type) {
    case FREEXL_CELL_INT:
      cell.type = CellType::kNumber;
      cell.number = value.value.int_value;
      break;
    case FREEXL_CELL_DOUBLE:
      cell.type = CellType::kNumber;
      cell.number = value.value.double_value;
      break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      if (value.value.text_value != nullptr && value.value.text_value[0] != '\0') {
        cell.type = CellType::kText;
        cell.text = value.value.text_value;
      }
      break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      if (value.value.text_value == nullptr) break;
      if (std::optional<DateTime> date_time =
              freexl_date_time(value.type, value.value.text_value)) {
        cell.type = CellType::kDateTime;
        cell.date_time = *date_time;
      } else {
        cell.type = CellType::kText;
        cell.text = value.value.text_value;
      }
      break;
    default:
      break;
  }
  return cell;
}

// Declared sheet sizes accepted whatever the file's size, and beyond that,
// cells per byte of file.
constexpr uint64_t kCellsAlwaysAllowed = uint64_t{4} << 20;
constexpr uint64_t kCellsPerFileByte = 16;

}  // namespace

bool holds_encrypted_package(std::string_view bytes) {
  static const std::string kName = [] {
    std::string name;
    for (char c : std::string_view("EncryptedPackage")) {
      name.push_back(c);
      name.push_back('\0');
    }
    return name;
  }();
  return bytes.find(kName) != std::string_view::npos;
}

Status check_xls_workbook(std::string_view bytes) {
  std::optional<std::string> stream = read_workbook_stream(bytes);
  if (!stream)
    return holds_encrypted_package(bytes) ? xlsx::encrypted_workbook() : xlsx::not_a_workbook();
  // freexl makes room for every cell its sheets declare when it opens a
  // workbook (a 16-row file declaring 65,536 x 256 cells takes 270 MB, and
  // every sheet can do so): declarations the file could not fill are refused.
  const uint64_t cells = declared_cells(*stream);
  if (cells > std::max<uint64_t>(kCellsAlwaysAllowed, kCellsPerFileByte * bytes.size())) {
    return make_error("el libro declara hojas de " + std::to_string(cells) +
                      " celdas, demasiadas para el tamaño del archivo");
  }
  return Ok{};
}

Status read_xls_first_sheet(const std::string& path, const SheetCallbacks& callbacks) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Status checked = check_xls_workbook(bytes);
  if (!checked) return checked;
  FreexlHandle handle;
  if (freexl_open(path.c_str(), handle.out()) != FREEXL_OK) return xlsx::not_a_workbook();
  unsigned int info = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
      info == FREEXL_BIFF_OBFUSCATED) {
    return xlsx::encrypted_workbook();
  }
  if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
    return make_error("el libro no tiene ninguna hoja");
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK) {
    return xlsx::not_a_workbook();
  }
  SheetRows sheet_rows(callbacks);
  std::vector<CellRef> cells;
  for (unsigned int row = 0; row < rows; ++row) {
    const unsigned int width = std::min<unsigned int>(columns, sheet_rows.column_limit());
    cells.assign(width, CellRef{});
    for (unsigned int column = 0; column < width; ++column) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(handle.get(), row, static_cast<unsigned short>(column), &value) !=
          FREEXL_OK) {
        return xlsx::damaged_part("hoja 1", 0,
                                  "celda ilegible en la fila " + std::to_string(row + 1));
      }
      cells[column] = cell_from(value);
    }
    if (!sheet_rows.add_row(row + 1, cells)) return Ok{};
  }
  sheet_rows.finish();
  return Ok{};
}

}  // namespace vt::platform
