#include "campaign/estrategias.h"

namespace vt {

std::string_view descripcion_estrategia(std::string_view estrategia) {
  for (const DescripcionEstrategia& d : descripciones_estrategias) {
    if (d.estrategia == estrategia) return d.descripcion;
  }
  return "Sin descripción disponible.";
}

std::string texto_descripcion_estrategia(std::string_view estrategia) {
  std::string text = "📋 ";
  text.append(descripcion_estrategia(estrategia));
  return text;
}

std::optional<RangosCompras> rangos_estrategia(std::string_view estrategia) {
  for (const RangosEstrategia& r : estrategias_rangos) {
    if (r.estrategia == estrategia) return r.rangos;
  }
  return std::nullopt;
}

std::optional<RangosCompras> rangos_preset(std::string_view estrategia) {
  std::optional<RangosCompras> rangos = rangos_estrategia(estrategia);
  if (rangos) *rangos = ajustar_a_limites(*rangos);
  return rangos;
}

std::span<const Segmento> segmentos_ponderacion(std::string_view estrategia) {
  using enum Segmento;
  static constexpr Segmento kVip[] = {kPremium, kRecurrentes};
  static constexpr Segmento kReactivacion[] = {kInactivos, kActivos, kRecurrentes};
  static constexpr Segmento kConversion[] = {kInactivos, kActivos};
  static constexpr Segmento kBalanceado[] = {kActivos, kRecurrentes, kInactivos, kPremium};
  if (estrategia == "Retención VIP") return kVip;
  if (estrategia == "Reactivación") return kReactivacion;
  if (estrategia == "Conversión agresiva") return kConversion;
  if (estrategia == "Crecimiento Balanceado") return kBalanceado;
  return {};
}

std::array<bool, 4> ticks_ponderacion(std::string_view estrategia) {
  std::array<bool, 4> ticks{};
  for (Segmento s : segmentos_ponderacion(estrategia)) ticks[indice(s)] = true;
  return ticks;
}

}  // namespace vt
