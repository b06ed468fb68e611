// The cell styles of a workbook, as far as the reader needs them: whether a
// style shows numbers as dates.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform::xlsx {

class CellStyles {
 public:
  // Reads the styles part (cellXfs and numFmts).
  static Result<CellStyles> read(ZipArchive& archive, uint64_t index);

  // Number of cell styles; a cell's style index must be below it (index 0 is
  // always allowed: it is the default even without a styles part).
  size_t size() const { return is_date_.size(); }
  bool valid(uint64_t index) const { return index == 0 || index < is_date_.size(); }
  bool is_date(uint64_t index) const { return index < is_date_.size() && is_date_[index]; }

 private:
  std::vector<bool> is_date_;
};

}  // namespace vt::platform::xlsx
