#include "dispatch/textos_envio.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(TextosEnvio, SlotLineOfTheConfirmation) {
  EXPECT_EQ(texto_franja_info(false, {"Tarde", true, {}}), "✅ En franja recomendada: Tarde\n");
  EXPECT_EQ(texto_franja_info(false, {"Mañana", false, 11}), "⚠️ Fuera de franja recomendada\n");
  EXPECT_EQ(texto_franja_info(true, {"Tarde", true, {}}), "");
}

TEST(TextosEnvio, ErrorBoxFallsBackToUnknownError) {
  ResultadoEnvio individual;
  individual.failed = 1;
  individual.errors = {"Error con +573001234567: sin foco"};
  EXPECT_EQ(texto_errores_envio(individual),
            "Se encontraron errores durante el envío:\n\nError desconocido");
  ResultadoEnvio whole;
  whole.message = "Error inesperado en el proceso de envío: x";
  EXPECT_EQ(texto_errores_envio(whole),
            "Se encontraron errores durante el envío:\n\nError inesperado en el proceso de envío: x");
}

TEST(TextosEnvio, StoppedSendNamesItsRecordOnlyWhenThereIsOne) {
  ResultadoEnvio r;
  r.sent = 3;
  r.failed = 1;
  r.detenido = true;
  r.sin_intentar = 6;
  EXPECT_EQ(texto_envio_detenido(r, 2, 10, "/datos/envio_20240305_100000.xlsx"),
            "⏹️ Envío detenido\n\n📊 Estadísticas:\n• Enviados: 3\n• Fallidos: 1\n"
            "• Sin intentar: 6\n• Restringidos excluidos: 2\n• Total procesados: 10\n\n"
            "📁 Registro de envíos:\n/datos/envio_20240305_100000.xlsx\n\n"
            "Cárguelo como números restringidos para no repetir los mensajes ya enviados.");
  EXPECT_EQ(texto_envio_detenido(r, 2, 10, "").find("Registro"), std::string::npos);

  // Stopped by itself: why comes first.
  r.motivo_detencion = "el navegador no pudo iniciarse dos veces seguidas";
  EXPECT_TRUE(texto_envio_detenido(r, 2, 10, "").starts_with(
      "⏹️ Envío detenido\n\n⚠️ No se pudo continuar: el navegador no pudo iniciarse dos veces "
      "seguidas\n\n📊 Estadísticas:\n• Enviados: 3\n"));
}

TEST(TextosEnvio, ProgressLine) {
  EXPECT_EQ(texto_progreso_envio({0, 100, 0, 0, 5533}),
            "⏳ Preparando el envío de 100 mensajes  ·  ⏱️ Tiempo restante: 1 h 32 min");
  EXPECT_EQ(texto_progreso_envio({3, 100, 2, 1, 125}),
            "📤 Enviando 3 de 100  ·  ✅ Enviados: 2  ·  ❌ Fallidos: 1  ·  ⏱️ Tiempo restante: "
            "2 min 05 s");
}

TEST(TextosEnvio, Durations) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "0 s"},           {-3, "0 s"},          {59, "59 s"},
               {60, "1 min 00 s"},   {3599, "59 min 59 s"}, {3600, "1 h 00 min"},
               {5533, "1 h 32 min"}, {36000, "10 h 00 min"}};
  for (const Case& c : cases) EXPECT_EQ(formatear_duracion(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace vt
