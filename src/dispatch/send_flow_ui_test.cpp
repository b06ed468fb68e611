#include <gtest/gtest.h>

#include <filesystem>

#include "dispatch/send_flow_ui_test_util.h"
#include "intake/limpieza_telefono.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

const char* const kQ1Tail =
    "Límite máximo: 100 clientes\n\nIMPORTANTE: WhatsApp Web debe estar abierto y activo.";

TEST_F(SendFlowTest, SendsOneMessagePerCustomerAndRecordsEachAtOnce) {
  load({{S::kActivos, 2}, {S::kPremium, 1}});
  set_message("  ¡Hola [Nombre]! Te escribimos de [Empresa].\n\n");
  app().var_nombre_empresa->set("Mi Tienda");
  app().var_personalizar_mensaje->set(true);
  press_send();

  // The flow has handed over: the worker runs while the start box shows.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Confirmar envío", "Continuar con envío",
                                                "Envío iniciado"}));
  EXPECT_EQ(box("Confirmar envío").message(),
            std::string("¿Está seguro de enviar mensajes a 3 clientes?\n\n✅ Sesión verificada\n"
                        "✅ En franja recomendada: Mañana\n"
                        "Segmentos seleccionados: Activos, Recurrentes, Inactivos, Premium\n"
                        "Números restringidos excluidos: 0\nPersonalización: Sí\n"
                        "Distribución aplicada: No\n") +
                kQ1Tail);
  EXPECT_EQ(box("Confirmar envío").icon(), "question");
  EXPECT_EQ(box("Continuar con envío").message(),
            "Se ha generado el informe con 3 destinatarios.\n\n¿Desea proceder con el envío por "
            "WhatsApp?\n\nPersonalización: ACTIVADA\nNúmeros restringidos excluidos: 0\n"
            "Sesión verificada: SÍ");
  EXPECT_EQ(box("Envío iniciado").message(),
            "Iniciando envío a 3 clientes...\nPersonalización: ACTIVADA\nNúmeros restringidos "
            "excluidos: 0\nSesión verificada: SÍ\nEl proceso puede tomar varios minutos.\n"
            "Revise la consola para ver el progreso.");

  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(box("Éxito").message(),
            "✅ Envío completado exitosamente\n\n📊 Estadísticas:\n• Enviados: 3\n• Fallidos: 0\n"
            "• Restringidos excluidos: 0\n• Total procesados: 3\n• Personalización: Sí\n"
            "• Sesión verificada: SÍ");
  EXPECT_EQ(sent_numbers(),
            (std::vector<std::string>{"+573000000000", "+573000000001", "+573000000002"}));
  EXPECT_EQ(delivery_.sent()[2].mensaje, "¡Hola Cliente2! Te escribimos de Mi Tienda.");
  // The fixed pacing, the facility's own waits included.
  EXPECT_EQ(sleeper()->pauses_seconds(), (std::vector<int>{5, 45, 10, 30, 40, 8, 25, 30, 5}));

  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(record_phones(records()[0]),
            (std::vector<std::string>{"3000000000", "3000000001", "3000000002"}));
  const std::vector<std::string> lines = worker_console_.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "📁 Registro de envíos: " + records()[0]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "INICIANDO ENVÍO DE WHATSAPP"), lines.end());
  EXPECT_FALSE(progress_shown());
  // The report opened between the two questions stays open.
  EXPECT_EQ(report_phones(), (std::vector<std::string>{"3000000000", "3000000001", "3000000002"}));
}

TEST_F(SendFlowTest, TheRecordLoadedAsRestrictedKeepsTheReachedCustomersOut) {
  load({{S::kActivos, 3}});
  press_send();
  ASSERT_TRUE(wait_for_result());
  for (const std::string& phone : record_phones(records().at(0))) {
    app().numeros_restringidos.insert(limpiar_telefono(phone));
  }
  dialogs_->clear();
  press_send();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Números excluidos", "Advertencia"}));
  EXPECT_EQ(dialogs_->messages()[0].message(),
            "Se excluyeron 3 números por estar en la lista de restringidos.");
  EXPECT_EQ(dialogs_->messages()[1].message(),
            "No hay números de teléfono válidos después de filtrar restringidos");
  EXPECT_EQ(delivery_.sent().size(), 3u);  // only the first send's
}

TEST_F(SendFlowTest, EmptyMessageOrEmptySelectionStopsBeforeAnything) {
  load({{S::kActivos, 3}});
  set_message("  \n\t \n");
  press_send();
  ASSERT_EQ(dialogs_->messages().size(), 1u);
  EXPECT_EQ(dialogs_->messages()[0].title(), "Advertencia");
  EXPECT_EQ(dialogs_->messages()[0].message(), "Escriba un mensaje para enviar");

  // A minimum above the maximum in the one segment with customers.
  dialogs_->clear();
  set_message("Hola");
  app().min_compras_activos->set(9);
  app().max_compras_activos->set(2);
  app().enviar_whatsapp();
  ASSERT_EQ(dialogs_->messages().size(), 1u);
  EXPECT_EQ(dialogs_->messages()[0].message(),
            "No hay clientes que cumplan con los criterios de compras especificados");
  EXPECT_TRUE(windows_titled("📄 Informe de Envío").empty());
  EXPECT_TRUE(records().empty());
}

TEST_F(SendFlowTest, RestrictedDroppedBeforeTheCapAndNoDistributionAtAHundred) {
  struct Case {
    int customers, restricted;
    std::string q1_count, distribution;
  } cases[] = {{130, 40, "90", "No"}, {110, 10, "100", "No"}, {101, 0, "100", "Sí"}};
  for (const Case& c : cases) {
    build_app(clock_.now());
    load({{S::kActivos, c.customers}});
    for (int i = 0; i < c.restricted; ++i) {
      app().numeros_restringidos.insert(app().df_clientes->rows[2 * i].Telefono);
    }
    bool window_opened = false;
    when_idle([&] {
      // Only a distribution window waits here; accept its defaults.
      if (app().ventana_distribucion.empty()) return;
      window_opened = true;
      tk_->call({find_by_text(app().ventana_distribucion, "✅ Aceptar distribución"), "invoke"});
    });
    dialogs_->answer_message(c.restricted > 0 ? "ok" : "no");
    dialogs_->answer_message("no");  // the first confirmation
    press_send();
    pump();
    EXPECT_EQ(window_opened, c.distribution == "Sí") << c.customers;
    const DialogCall q1 = box("Confirmar envío");
    EXPECT_TRUE(q1.message().starts_with("¿Está seguro de enviar mensajes a " + c.q1_count +
                                         " clientes?"))
        << q1.message();
    EXPECT_NE(q1.message().find("Números restringidos excluidos: " + std::to_string(c.restricted) +
                                "\n"),
              std::string::npos);
    EXPECT_NE(q1.message().find("Distribución aplicada: " + c.distribution + "\n"),
              std::string::npos);
    if (c.restricted > 0) {
      EXPECT_EQ(box("Números excluidos").message(),
                "Se excluyeron " + std::to_string(c.restricted) +
                    " números por estar en la lista de restringidos.");
    }
    EXPECT_TRUE(windows_titled("📄 Informe de Envío").empty());  // No to Q1
  }
}

TEST_F(SendFlowTest, WithoutPersonalisationOnlyTheCompanyIsReplaced) {
  load({{S::kRecurrentes, 1}});
  set_message("Hola [Nombre], saludos de [Empresa] y [Empresa]");
  app().var_nombre_empresa->set("");
  app().var_ignorar_franja->set(true);
  clock_.set(*DateTime::from_civil(2024, 3, 5, 23, 30));  // no check, no slot line
  press_send();
  EXPECT_TRUE(box("Confirmar envío")
                  .message()
                  .find("\n\n✅ Sesión verificada\nSegmentos seleccionados: Activos, ") !=
              std::string::npos);
  ASSERT_TRUE(wait_for_result());
  ASSERT_EQ(delivery_.sent().size(), 1u);
  EXPECT_EQ(delivery_.sent()[0].mensaje, "Hola [Nombre], saludos de  y ");
}

TEST_F(SendFlowTest, OutsideTheSlotsTheWarningWindowCanStopTheSend) {
  load({{S::kActivos, 2}});
  clock_.set(*DateTime::from_civil(2024, 3, 5, 13, 10));
  std::string warning;
  when_idle([&] {
    warning = tk_->call({"wm", "title", app().ventana_franja});
    tk_->call({find_by_text(app().ventana_franja, "❌ Cancelar envío"), "invoke"});
  });
  press_send();
  EXPECT_EQ(warning, "⚠️ Advertencia de Franja Horaria");
  EXPECT_TRUE(dialogs_->messages().empty());
}

TEST_F(SendFlowTest, NoToTheSecondQuestionKeepsTheReportAndSendsNothing) {
  load({{S::kActivos, 2}});
  dialogs_->answer_message("yes");
  dialogs_->answer_message("no");
  press_send();
  pump();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Confirmar envío", "Continuar con envío"}));
  EXPECT_EQ(windows_titled("📄 Informe de Envío").size(), 1u);
  EXPECT_FALSE(app().envio_en_curso());
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(delivery_.sent().empty());
}

TEST_F(SendFlowTest, FailuresEndInTheErrorBox) {
  // One message failing: counts but no message, so "Error desconocido".
  load({{S::kActivos, 2}});
  delivery_.fail_next("la ventana enfocada es \"Correo\"");
  press_send();
  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(box("Error en el envío").message(),
            "Se encontraron errores durante el envío:\n\nError desconocido");
  EXPECT_EQ(box("Error en el envío").icon(), "error");
  EXPECT_EQ(record_phones(records().at(0)), std::vector<std::string>{"3000000001"});

  // No delivery facility: the whole send fails at once, nothing is recorded.
  build_app(clock_.now());
  load({{S::kActivos, 2}});
  app().whatsapp_disponible = false;
  press_send();
  ASSERT_TRUE(wait_for_result());
  const std::string text = box("Error en el envío").message();
  EXPECT_TRUE(text.starts_with("Se encontraron errores durante el envío:\n\nEl componente de "
                               "envío por WhatsApp no está instalado."))
      << text;
  EXPECT_EQ(records().size(), 1u);  // only the first app's
}

TEST_F(SendFlowTest, OneSendAtATime) {
  load({{S::kActivos, 3}});
  hold_at_pause_ = 1;  // the worker waits in its start pause
  press_send();
  ASSERT_TRUE(pump_until([this] { return sleeper() && sleeper()->holding(); }));
  EXPECT_TRUE(progress_shown());
  EXPECT_EQ(text_of(app().detener_btn), "⏹️ Detener envío");
  EXPECT_EQ(text_of(app().registro_envio_label), "📁 Registro de envíos: " + records().at(0));
  // The button stays enabled; a second click changes nothing but a warning.
  EXPECT_EQ(tk::cget(*tk_, app().main_btn, "-state"), "normal");
  const size_t before = dialogs_->messages().size();
  press_send();
  ASSERT_EQ(dialogs_->messages().size(), before + 1);
  EXPECT_EQ(dialogs_->messages().back().title(), "Advertencia");
  EXPECT_EQ(dialogs_->messages().back().message(),
            "Ya hay un envío en curso. Espere a que termine antes de iniciar otro.");
  EXPECT_EQ(sleepers_.size(), 1u);
  EXPECT_EQ(windows_titled("📄 Informe de Envío").size(), 1u);
  tk_->call({app().detener_btn, "invoke"});
  ASSERT_TRUE(wait_for_result());
}

TEST_F(SendFlowTest, StopEndsTheSendWithoutAnotherKey) {
  load({{S::kActivos, 3}});
  hold_at_pause_ = 4;  // start, wait and close of the first, then the pause after it
  press_send();
  ASSERT_TRUE(pump_until([this] { return sleeper() && sleeper()->holding(); }));
  ASSERT_TRUE(pump_until([this] {
    return text_of(app().progreso_envio_label).find("✅ Enviados: 1") != std::string::npos;
  }));
  EXPECT_EQ(text_of(app().progreso_envio_label),
            "📤 Enviando 1 de 3  ·  ✅ Enviados: 1  ·  ❌ Fallidos: 0  ·  ⏱️ Tiempo restante: "
            "2 min 18 s");
  tk_->call({app().detener_btn, "invoke"});
  EXPECT_EQ(text_of(app().progreso_envio_label), "⏹️ Deteniendo el envío...");
  // The held pause only ends by the stop.
  ASSERT_TRUE(wait_for_result());
  const DialogCall result = box("Envío detenido");
  EXPECT_EQ(result.message(),
            "⏹️ Envío detenido\n\n📊 Estadísticas:\n• Enviados: 1\n• Fallidos: 0\n"
            "• Sin intentar: 2\n• Restringidos excluidos: 0\n• Total procesados: 3\n\n"
            "📁 Registro de envíos:\n" +
                records().at(0) +
                "\n\nPara continuar, pulse de nuevo el botón de envío: con «🛡️ No repetir» "
                "marcado, se omiten los clientes que este envío ya alcanzó.");
  EXPECT_EQ(delivery_.sent().size(), 1u);
  EXPECT_EQ(record_phones(records().at(0)), std::vector<std::string>{"3000000000"});
  EXPECT_FALSE(progress_shown());
}

TEST_F(SendFlowTest, ARecordThatCannotBeWrittenStopsTheSend) {
  load({{S::kActivos, 3}});
  // After the first send key, a folder takes the record's place: it can no
  // longer be replaced.
  delivery_.after_key = [this](const std::string&) {
    if (delivery_.sent().size() != 1) return;
    const std::string path = records().at(0);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
  };
  press_send();
  ASSERT_TRUE(wait_for_result());
  const DialogCall result = box("Envío detenido");
  EXPECT_EQ(result.icon(), "error");
  EXPECT_TRUE(result.message().starts_with(
      "⏹️ El envío se detuvo porque no se pudo guardar el registro de envíos:\n\n"));
  EXPECT_NE(result.message().find("• Enviados: 1\n• Fallidos: 0\n• Sin intentar: 2"),
            std::string::npos);
  EXPECT_NE(result.message().find("⚠️ Enviados que no figuran en el registro: 3000000000"),
            std::string::npos);
  EXPECT_EQ(delivery_.sent().size(), 1u);
}

TEST_F(SendFlowTest, NoRecordNoSend) {
  load({{S::kActivos, 2}});
  const std::string file = records_.file("un_archivo");
  platform::testing::write_file(file, "x");
  app().services.carpeta_envios = file + "/envios";
  press_send();
  const DialogCall error = dialogs_->messages().back();
  EXPECT_EQ(error.title(), "Error");
  EXPECT_TRUE(error.message().starts_with("No se pudo crear el registro de envíos: "));
  EXPECT_TRUE(error.message().ends_with("\n\nNo se envió ningún mensaje."));
  EXPECT_FALSE(app().envio_en_curso());
  EXPECT_TRUE(sleepers_.empty());
  EXPECT_FALSE(progress_shown());
}

TEST_F(SendFlowTest, AFailedHandBackShowsItsErrorAndFreesTheButton) {
  load({{S::kActivos, 2}});
  delivery_.throw_unknown = true;
  press_send();
  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(dialogs_->messages().back().title(), "Error");
  EXPECT_EQ(dialogs_->messages().back().message(), "Error al enviar: error desconocido");
  EXPECT_FALSE(progress_shown());

  delivery_.throw_unknown = false;
  press_send();
  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(dialogs_->messages().back().title(), "Éxito");
}

TEST_F(SendFlowTest, AnApplicationGoneMidSendLeavesNoTrace) {
  load({{S::kActivos, 3}});
  hold_at_pause_ = 1;
  press_send();
  ASSERT_TRUE(pump_until([this] { return sleeper() && sleeper()->holding(); }));
  // The old object stops and joins its worker; whatever it had posted finds
  // nobody.
  build_app(clock_.now());
  pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(dialogs_->messages().empty());
  EXPECT_TRUE(sleepers_.front()->stop_requested());
}

}  // namespace
}  // namespace vt::testing
