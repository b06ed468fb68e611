#include "campaign/seleccion_campana.h"

namespace vt {

RangoCompras rango_seleccion(const RangoCompras& rango) {
  return {rango.minimo, rango.maximo == 0 ? 100 : rango.maximo};
}

std::vector<uint32_t> aplicar_filtros_compras(const CustomerTable& tabla,
                                              std::span<const uint32_t> filas,
                                              const FiltrosCampana& filtros) {
  std::vector<uint32_t> out;
  if (!tabla.segmentado) return out;
  std::vector<bool> taken(tabla.size(), false);
  for (Segmento s : kSegmentos) {
    if (!filtros.ticks[indice(s)]) continue;
    const RangoCompras r = rango_seleccion(filtros.rangos[indice(s)]);
    for (uint32_t i : filas) {
      if (i >= tabla.size() || taken[i]) continue;
      const Cliente& c = tabla.rows[i];
      if (c.Segmento_ == s && c.NumCompras >= r.minimo && c.NumCompras <= r.maximo) {
        taken[i] = true;
        out.push_back(i);
      }
    }
  }
  return out;
}

std::vector<uint32_t> obtener_datos_filtrados_para_descarga(const CustomerTable& tabla,
                                                            const FiltrosCampana& filtros) {
  std::vector<uint32_t> filas;
  if (!tabla.segmentado) return filas;
  filas.reserve(tabla.size());
  for (size_t i = 0; i < tabla.size(); ++i) {
    if (filtros.ticks[indice(tabla.rows[i].Segmento_)]) filas.push_back(static_cast<uint32_t>(i));
  }
  return aplicar_filtros_compras(tabla, filas, filtros);
}

}  // namespace vt
