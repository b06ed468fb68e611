// Purchase-like workbooks for benchmarks: the five columns of a purchase
// workbook (Nombre, Apellido, Telefono, Correo, UltimaCompra), about four
// purchases per customer, phones as text (with blanks) and as numbers, dates
// as date cells (with a time) and as dd/mm/YYYY text, written by
// libxlsxwriter with shared strings (its normal mode) or inline strings (its
// constant-memory mode). The same shape always gives the same rows.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace vt::bench {

enum class StringStorage { kShared, kInline };

struct PurchaseWorkbookShape {
  int64_t rows = 10000;  // purchase rows, below the heading row
  StringStorage strings = StringStorage::kShared;
  uint32_t seed = 1;
};

// Writes a new workbook at `path` (replacing any file there).
Status write_purchase_workbook(const std::string& path, const PurchaseWorkbookShape& shape);

// "shared" or "inline".
const char* storage_name(StringStorage storage);

}  // namespace vt::bench
