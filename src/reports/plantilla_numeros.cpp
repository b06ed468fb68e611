#include "reports/plantilla_numeros.h"

#include "base/text.h"

namespace vt {
namespace {

constexpr size_t kLargoTitulo = 30;
constexpr std::string_view kCaracteresQuitados = "<>:\"/\\|?*";
constexpr std::string_view kTituloPorDefecto = "oferta";

bool anuncia_oferta(std::string_view linea) {
  if (linea.find('%') != std::string_view::npos) return true;
  return !trim(linea).empty() && ascii_upper(linea).find("DESCUENTO") != std::string::npos;
}

}  // namespace

std::string titulo_oferta(std::string_view mensaje) {
  for (size_t inicio = 0; inicio <= mensaje.size();) {
    size_t fin = mensaje.find('\n', inicio);
    if (fin == std::string_view::npos) fin = mensaje.size();
    const std::string_view linea = mensaje.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (!anuncia_oferta(linea)) continue;

    // The cut comes first: what is removed afterwards may shorten the title.
    const std::string_view cortado = utf8_prefix(trim(linea), kLargoTitulo);
    std::string limpio;
    for (char c : cortado) {
      if (kCaracteresQuitados.find(c) == std::string_view::npos) limpio += c;
    }
    const std::string_view titulo = trim(limpio);
    return std::string(titulo.empty() ? kTituloPorDefecto : titulo);
  }
  return std::string(kTituloPorDefecto);
}

std::string nombre_sugerido_numeros(DateTime ahora, std::string_view titulo) {
  return ahora.format("%Y%m%d_%H%M") + "_" + std::string(titulo) + ".xlsx";
}

}  // namespace vt
