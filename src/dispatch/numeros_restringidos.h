// The restricted numbers: cleaned phone texts that no send may reach, and
// the filter that drops them from a send's recipients.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/cliente.h"

namespace vt {

// Cleaned phone texts (the phone cleaning rule); matching is exact on them.
using NumerosRestringidos = std::unordered_set<std::string>;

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

}  // namespace vt
