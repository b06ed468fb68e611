#include "campaign/grafico_distribucion.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Tipo = ElementoGrafico::Tipo;

// The filled rectangles (bars), in drawing order.
std::vector<ElementoGrafico> barras(const DibujoGrafico& d) {
  std::vector<ElementoGrafico> out;
  for (const ElementoGrafico& e : d.elementos) {
    if (e.tipo == Tipo::kRectangulo && !e.relleno.empty()) out.push_back(e);
  }
  return out;
}

std::vector<ElementoGrafico> textos(const DibujoGrafico& d) {
  std::vector<ElementoGrafico> out;
  for (const ElementoGrafico& e : d.elementos) {
    if (e.tipo == Tipo::kTexto) out.push_back(e);
  }
  return out;
}

ElementoGrafico etiqueta(double x, const char* texto) {
  return ElementoGrafico::texto_en(x, 50, texto, "white", 9, true);
}

const ElementoGrafico kMarco = ElementoGrafico::rectangulo(10, 10, 290, 90, "", "#ddd");

TEST(GraficoDistribucion, EmptyState) {
  DibujoGrafico d = dibujar_grafico_distribucion({0, 0, 0, 0});
  ASSERT_EQ(d.elementos.size(), 1u);
  EXPECT_EQ(d.elementos[0],
            ElementoGrafico::texto_en(
                150, 50, "No hay clientes que cumplan\nlos criterios actuales", "#666", 10, false));
  EXPECT_FALSE(d.etiqueta_audiencia);  // the label keeps its last text
}

TEST(GraficoDistribucion, SevenWithOnePremiumIsExactlyFortyPixelsAndUnlabelled) {
  DibujoGrafico d = dibujar_grafico_distribucion({6, 0, 0, 1});
  const std::vector<ElementoGrafico> b = barras(d);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], ElementoGrafico::rectangulo(10, 10, 250, 90, "#28a745", ""));
  EXPECT_EQ(b[1].x1 - b[1].x0, 40.0);
  EXPECT_EQ(b[1].relleno, "#ffc107");
  EXPECT_EQ(textos(d), std::vector<ElementoGrafico>{etiqueta(130, "Activos\n6")});
  EXPECT_EQ(d.elementos.back(), kMarco);
  EXPECT_EQ(d.etiqueta_audiencia, "🎯 Audiencia alcanzada: 7 clientes");
}

TEST(GraficoDistribucion, SixWithOnePremiumGetsALabel) {
  DibujoGrafico d = dibujar_grafico_distribucion({0, 2, 3, 1});
  const std::vector<ElementoGrafico> b = barras(d);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[2].x1 - b[2].x0, 46.667, 0.001);
  EXPECT_NEAR(b[2].x1, 290, 1e-9);
  const std::vector<ElementoGrafico> t = textos(d);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].texto, "Recurrentes\n2");
  EXPECT_EQ(t[1].texto, "Inactivos\n3");
  EXPECT_EQ(t[2].texto, "Premium\n1");
  EXPECT_NEAR(t[2].x0, (b[2].x0 + b[2].x1) / 2, 1e-9);
  // Each label follows its bar; the frame comes last.
  ASSERT_EQ(d.elementos.size(), 7u);
  EXPECT_EQ(d.elementos[1].tipo, Tipo::kTexto);
  EXPECT_EQ(d.elementos[6], kMarco);
}

TEST(GraficoDistribucion, OneSegmentFillsTheBar) {
  DibujoGrafico d = dibujar_grafico_distribucion({0, 0, 4, 0});
  EXPECT_EQ(barras(d), std::vector<ElementoGrafico>{
                           ElementoGrafico::rectangulo(10, 10, 290, 90, "#dc3545", "")});
  EXPECT_EQ(textos(d), std::vector<ElementoGrafico>{etiqueta(150, "Inactivos\n4")});
}

}  // namespace
}  // namespace vt
