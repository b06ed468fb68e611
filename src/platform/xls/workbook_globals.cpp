#include "platform/xls/workbook_globals.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/xls/biff_records.h"
#include "platform/xlsx/cell_values.h"
#include "platform/xlsx/number_format.h"
#include "platform/xlsx/read_errors.h"

namespace vt::platform::xls {
namespace {

constexpr uint16_t kBiff5 = 0x0500;
constexpr uint16_t kGlobalsSubstream = 0x0005;

Error too_short(const Record& record, const char* name) {
  return damaged_record(record.offset, std::string("registro ") + name + " demasiado corto");
}

// The first record: a BIFF8 workbook BOF.
Status check_workbook_bof(RecordReader& reader) {
  Record bof;
  if (!reader.next(bof) || bof.type != record::kBof || bof.body.size() < 4) {
    return xlsx::not_a_workbook();
  }
  const uint16_t version = u16_at(bof.body, 0);
  if (version == kBiff5) {
    return make_error(
        "el libro está en el formato de Excel 5.0/95, que no se puede leer (sí se leen los .xls "
        "de Excel 97 a 2003 y los .xlsx)");
  }
  if (version != kBiff8 || u16_at(bof.body, 2) != kGlobalsSubstream) {
    return xlsx::not_a_workbook();
  }
  return Ok{};
}

class GlobalsReader {
 public:
  explicit GlobalsReader(std::string_view stream) : reader_(stream) {}

  Result<WorkbookGlobals> read() {
    Status bof = check_workbook_bof(reader_);
    if (!bof) return bof.error();
    Record record;
    while (reader_.next(record)) {
      if (record.type == record::kEof) return finish();
      Status taken = take(record);
      if (!taken) return taken.error();
    }
    return damaged_record(reader_.position(), reader_.cut() ? "registro cortado al final"
                                                            : "faltan los datos del libro");
  }

 private:
  Status take(const Record& record) {
    switch (record.type) {
      case record::kFilePass:
        return xlsx::encrypted_workbook();
      case record::kDateMode:
        if (record.body.size() < 2) return too_short(record, "DATEMODE");
        globals_.date1904 = u16_at(record.body, 0) == 1;
        return Ok{};
      case record::kBoundSheet:
        if (record.body.size() < 6) return too_short(record, "BOUNDSHEET");
        if (!first_sheet_) first_sheet_ = u32_at(record.body, 0);
        return Ok{};
      case record::kXf:
        if (record.body.size() < 4) return too_short(record, "XF");
        xf_formats_.push_back(u16_at(record.body, 2));
        return Ok{};
      case record::kFormat:
        return take_format(record);
      case record::kSst:
        return take_shared_strings(record);
      default:
        return Ok{};
    }
  }

  Status take_format(const Record& record) {
    if (record.body.size() < 2) return too_short(record, "FORMAT");
    ContinuedBytes bytes(record.body.substr(2));
    std::string code;
    std::string reason = read_text(bytes, 2, code, scratch_);
    if (!reason.empty()) return damaged_record(record.offset, "formato de número: " + reason);
    custom_date_[u16_at(record.body, 0)] = xlsx::is_date_format_code(code);
    return Ok{};
  }

  Status take_shared_strings(const Record& record) {
    if (has_strings_) return damaged_record(record.offset, "dos tablas de textos compartidos");
    has_strings_ = true;
    ContinuedBytes bytes(record.body);
    Record more;
    while (reader_.continues() && reader_.next(more)) bytes.add(more.body);
    uint32_t total = 0, unique = 0;
    if (!bytes.u32(total) || !bytes.u32(unique)) return too_short(record, "SST");
    std::string text;
    for (uint32_t i = 0; i < unique && !bytes.at_end(); ++i) {
      std::string reason = read_text(bytes, 2, text, scratch_);
      if (reason.empty()) {
        if (std::optional<std::string> problem = xlsx::check_cell_text(text)) reason = *problem;
      }
      if (reason.empty() && !globals_.strings.add(text)) {
        reason = "tabla de textos compartidos de más de 4 GiB";
      }
      if (!reason.empty()) {
        return damaged_record(record.offset, "texto compartido " + std::to_string(i) + ": " + reason);
      }
    }
    return Ok{};
  }

  Result<WorkbookGlobals> finish() {
    if (!first_sheet_) return make_error("el libro no tiene ninguna hoja");
    globals_.first_sheet = *first_sheet_;
    globals_.date_formats.reserve(xf_formats_.size());
    for (uint16_t id : xf_formats_) {
      auto custom = custom_date_.find(id);
      globals_.date_formats.push_back(custom != custom_date_.end() ? custom->second
                                                                   : xlsx::is_builtin_date_format(id));
    }
    return std::move(globals_);
  }

  RecordReader reader_;
  WorkbookGlobals globals_;
  std::optional<size_t> first_sheet_;
  bool has_strings_ = false;
  std::vector<uint16_t> xf_formats_;
  std::unordered_map<uint16_t, bool> custom_date_;
  std::u16string scratch_;
};

}  // namespace

Result<WorkbookGlobals> read_workbook_globals(std::string_view stream) {
  return GlobalsReader(stream).read();
}

}  // namespace vt::platform::xls
