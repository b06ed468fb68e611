#include "reports/plantilla_numeros.h"

#include <gtest/gtest.h>

#include <string>

#include "campaign/plantillas_mensaje.h"

namespace vt {
namespace {

TEST(PlantillaNumeros, OfferTitle) {
  struct Case {
    std::string mensaje;
    std::string titulo;
  } cases[] = {
      // Cut to 30 first, then the colon and the slash go: the double blank stays.
      {"Oferta: 2x1 / DESCUENTO especial hasta el 30 de junio\nmás",
       "Oferta 2x1  DESCUENTO especi"},
      {"¡Hola Ana!\nHoy 20% de descuento en todo", "Hoy 20% de descuento en todo"},
      {"Gran descuento", "Gran descuento"},
      {"  \t Super DesCuEnTo  \r", "Super DesCuEnTo"},
      {"Solo %", "Solo %"},
      // Characters, not bytes: the emoji, "ó" and "ñ" count one each.
      {std::string(*plantilla_mensaje("Oferta especial")), "🎁 20% DE DESCUENTO en tu próxi"},
      {"ñññññññññññññññññññññññññññññññññ 10%", "ññññññññññññññññññññññññññññññ"},
      // Only the nine characters and blanks in the first 30: "oferta", and
      // the lines after it are not looked at.
      {"<>:\"/\\|?* <>:\"/\\|?*  <>:\"/\\|?*   50% más\nDescuento del día", "oferta"},
      {"a:b/c\\d|e?f*g<h>i\"j DESCUENTO", "abcdefghij DESCUENTO"},
      {"Hola\n\nHasta pronto", "oferta"},
      {"", "oferta"},
      {"Sin mensaje especificado", "oferta"},
      {"DESCUENTOS\n5%", "DESCUENTOS"},
  };
  for (const Case& c : cases) EXPECT_EQ(titulo_oferta(c.mensaje), c.titulo) << c.mensaje;
}

TEST(PlantillaNumeros, SuggestedName) {
  EXPECT_EQ(nombre_sugerido_numeros(
                *DateTime::from_civil(2024, 3, 5, 14, 30, 12),
                titulo_oferta("Oferta: 2x1 / DESCUENTO especial hasta el 30 de junio")),
            "20240305_1430_Oferta 2x1  DESCUENTO especi.xlsx");
  EXPECT_EQ(nombre_sugerido_numeros(*DateTime::from_civil(2024, 12, 31, 9, 5), "Hoy 20% off"),
            "20241231_0905_Hoy 20% off.xlsx");
}

}  // namespace
}  // namespace vt
