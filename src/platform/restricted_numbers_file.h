// Reading a restricted-numbers workbook: the cleaned phones of its first
// sheet's phone column.
#pragma once

#include <string>

#include "base/result.h"
#include "dispatch/numeros_restringidos.h"

namespace vt::platform {

struct RestrictedNumbersFile {
  // False when no heading of the first row names a phone column (see
  // columna_telefonos); the numbers are then empty.
  bool has_phone_column = false;
  // The column's cells in their text form (whole numbers as their digits),
  // cleaned by the phone cleaning rule; empty results are left out.
  NumerosRestringidos numeros;
};

// Reads the first sheet of the xlsx or xls workbook at `path`. Fails, with
// the reader's description, when the file cannot be opened or read as a
// workbook (hostile files included: see workbook.h). Every other column is
// ignored. GUI thread or any other; touches nothing but the file.
Result<RestrictedNumbersFile> read_restricted_numbers(const std::string& path);

}  // namespace vt::platform
