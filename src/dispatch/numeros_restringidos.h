// The restricted numbers: cleaned phone texts that no send may reach, the
// filter that drops them from a send's recipients, and where a
// restricted-numbers workbook keeps its phones.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/cliente.h"
#include "base/flat_string_set.h"

namespace vt {

// Cleaned phone texts (the phone cleaning rule); matching is exact on them.
// A send checks every recipient against it, so it is built for lookups.
using NumerosRestringidos = FlatStringSet;

// The phones of `telefonos` whose cleaned text is not restricted, in order
// and unchanged, and how many were dropped. An empty set keeps every phone.
std::pair<std::vector<std::string>, int64_t> filtrar_numeros_restringidos(
    const std::vector<std::string>& telefonos, const NumerosRestringidos& restringidos);

struct FiltradoRestringidos {
  std::vector<uint32_t> filas;  // the rows kept, in the given order
  int64_t excluidos = 0;        // the rows dropped
};

// The same filter over rows of `tabla` (by their `Telefono`), for callers
// that hold row references rather than phone texts.
FiltradoRestringidos filtrar_filas_restringidas(const CustomerTable& tabla,
                                                std::span<const uint32_t> filas,
                                                const NumerosRestringidos& restringidos);

// The column of a restricted-numbers sheet that holds the phones: the first
// of "Teléfono", "Telefono", "teléfono", "telefono" found among `headings`
// (exact text, whatever the column order); none when no heading matches.
std::optional<size_t> columna_telefonos(const std::vector<std::string>& headings);

}  // namespace vt
