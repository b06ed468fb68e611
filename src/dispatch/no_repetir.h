// "No repetir": leaving out of a send the customers that a recorded send
// reached in the last days, whatever way their phone is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/cliente.h"
#include "base/datetime.h"
#include "base/flat_string_set.h"
#include "dispatch/numeros_restringidos.h"

namespace vt {

inline constexpr int kDiasNoRepetirPredeterminados = 7;
inline constexpr int kDiasNoRepetirMaximos = 365;

// The days of the entry beside the tick: a whole number from 1 to 365,
// blanks around it allowed; no value for anything else ("", "0", "7.5",
// "366", "-3", "siete").
std::optional<int> leer_dias_no_repetir(std::string_view texto);

// The first instant of the last `dias` days before `ahora` (`dias` times 24
// hours earlier).
DateTime inicio_no_repetir(DateTime ahora, int dias);

// The rows of `filas` (rows of `tabla`) whose phone reaches none of
// `chats` (normalised numbers), in order, and how many were dropped. A
// phone without a usable number reaches no chat and is kept.
FiltradoRestringidos filtrar_filas_contactadas(const CustomerTable& tabla,
                                               std::span<const uint32_t> filas,
                                               const FlatStringSet& chats);

// "Se excluyeron {n} clientes que ya recibieron un mensaje en los últimos
// {dias} días" (title "Contactados recientemente").
std::string texto_excluidos_recientes(int64_t excluidos, int dias);

}  // namespace vt
