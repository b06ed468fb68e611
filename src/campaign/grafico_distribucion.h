// Geometry of the live audience chart: a stacked bar of the four segments on
// a 300 x 120 canvas, as plain drawing items for the canvas to draw in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// One drawing item. A rectangle runs from (x0, y0) to (x1, y1); an empty
// `relleno` means no fill, an empty `contorno` no outline. A text is centred on
// (x0, y0), its lines centred, in the main font of `tamano` points.
struct ElementoGrafico {
  enum class Tipo : uint8_t { kRectangulo, kTexto };
  Tipo tipo = Tipo::kRectangulo;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string_view relleno;   // rectangle
  std::string_view contorno;  // rectangle
  std::string texto;          // text
  std::string_view color;     // text
  int tamano = 0;             // text
  bool negrita = false;       // text

  static ElementoGrafico rectangulo(double x0, double y0, double x1, double y1,
                                    std::string_view relleno, std::string_view contorno);
  static ElementoGrafico texto_en(double x, double y, std::string texto, std::string_view color,
                                  int tamano, bool negrita);
  friend bool operator==(const ElementoGrafico&, const ElementoGrafico&) = default;
};

struct DibujoGrafico {
  std::vector<ElementoGrafico> elementos;  // in drawing order, after clearing the canvas
  // The audience label's new text ("🎯 Audiencia alcanzada: {total} clientes",
  // in the success colour); no value when the total is 0: the label keeps its text.
  std::optional<std::string> etiqueta_audiencia;
};

// "🎯 Audiencia alcanzada: {total} clientes".
std::string texto_audiencia_alcanzada(int64_t total);

// The chart for the per-segment live audience (indexed by indice(Segmento)).
// Total 0: only the empty-state text. Otherwise, left to right from x = 10,
// one bar per segment with customers, width count / total * 280 (fractional),
// y 10 to 90, each followed by its white "Nombre\ncount" label when wider than
// 40 px; then the frame (10,10)-(290,90) outlined "#ddd".
DibujoGrafico dibujar_grafico_distribucion(const std::array<int64_t, 4>& distribucion);

}  // namespace vt
