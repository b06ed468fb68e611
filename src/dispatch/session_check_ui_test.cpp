/*
 * Drives the session check through the real campaign window, with a browser double that records
 * the addresses opened and can be told to fail. The tests pin the order of the check: browser
 * first, then the steps box, and the session verified only after the box is dismissed. They also
 * cover the failure path and the send button, which needs both a verified session and customers to
 * be enabled.
 */
#include <gtest/gtest.h>

#include "campaign/campaign_ui_test_util.h"
#include "gui_fixture.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

class CampaignSessionCheck : public AppTest {
 protected:
  std::string cget(const std::string& w, const char* option) { return tk::cget(*tk_, w, option); }
};

// Checks the state at two moments: while the steps box is open, captured by a replaced message
// box, and after it has closed.
TEST_F(CampaignSessionCheck, OpensBrowserThenShowsStepsThenVerifies) {
  pump();
  // Customers are loaded first, so the missing verification is the only thing that keeps the send
  // button disabled. The 35 returns in the button text below.
  cargar_clientes(app(), tabla_sintetica({{Segmento::kActivos, 1, 35}}));
  app().actualizar_boton_envio();
  // What the window shows while the steps box is open.
  struct AtBox {
    // Both start at the opposite of what is expected, so the checks fail if the box is never
    // shown.
    size_t opened = 0;
    bool verified = true;
    std::string label, button_state;
    std::string title, icon, message;
  } at_box;
  // Takes the place of Tk's own message box. It runs inside verificar_sesion_activa, before that
  // sets sesion_verificada, which is what lets it see the state in between.
  tk_->create_command("tk_messageBox", [&](tk::Args args) {
    // The arguments come as option and value pairs; the bound keeps args[i + 1] in range.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (args[i] == "-title") at_box.title = args[i + 1];
      if (args[i] == "-icon") at_box.icon = args[i + 1];
      if (args[i] == "-message") at_box.message = args[i + 1];
    }
    at_box.opened = browser_.opened.size();
    at_box.verified = app().sesion_verificada;
    at_box.label = text_of(app().estado_sesion_label);
    at_box.button_state = cget(app().main_btn, "-state");
    return std::string("ok");
  });

  // invoke runs the button's command to its end before returning, so the results can be checked at
  // once without pumping events.
  tk_->call({app().verify_btn, "invoke"});
  EXPECT_EQ(browser_.opened, (std::vector<std::string>{"https://web.whatsapp.com"}));
  EXPECT_EQ(at_box.opened, 1u);
  EXPECT_FALSE(at_box.verified);
  EXPECT_EQ(at_box.label, "⚠️ Sesión WhatsApp no verificada");
  EXPECT_EQ(at_box.button_state, "disabled");
  EXPECT_EQ(at_box.title, "Verificar Sesión Activa");
  EXPECT_EQ(at_box.icon, "info");
  EXPECT_EQ(at_box.message,
            "✅ WhatsApp Web se ha abierto en tu navegador predeterminado.\n\n"
            "Por favor, sigue estos pasos:\n\n"
            "1. 📱 Escanea el código QR con tu teléfono\n"
            "2. ✅ Asegúrate de que tu sesión esté activa\n"
            "3. 🔄 Mantén la pestaña de WhatsApp Web abierta\n"
            "4. 🚀 Regresa a esta aplicación y haz clic en 'ENVIAR POR WHATSAPP'\n\n"
            "⚠️ IMPORTANTE: No cierres la pestaña de WhatsApp Web durante el envío.");

  EXPECT_TRUE(app().sesion_verificada);
  EXPECT_EQ(text_of(app().estado_sesion_label), "✅ Sesión WhatsApp verificada");
  EXPECT_EQ(cget(app().estado_sesion_label, "-foreground"), "#4CAF50");
  EXPECT_EQ(cget(app().estado_sesion_label, "-font"), "Arial 10 bold");
  EXPECT_EQ(cget(app().main_btn, "-state"), "normal");
  EXPECT_EQ(text_of(app().main_btn), "🚀 ENVIAR POR WHATSAPP A 35 CLIENTES");

  // Again: the address opens again, the steps show again, it stays verified.
  tk_->call({app().verify_btn, "invoke"});
  EXPECT_EQ(browser_.opened.size(), 2u);
  // The first box stored false here, so true shows that a second box opened and that a repeated
  // check does not reset the session first.
  EXPECT_TRUE(at_box.verified);
  EXPECT_TRUE(app().sesion_verificada);
}

TEST_F(CampaignSessionCheck, BrowserFailureShowsErrorAndLeavesSessionUnverified) {
  // Makes the double's open fail with this text, which has to reach the user inside the error box.
  browser_.fail_with = "xdg-open: no se encontró el programa";
  tk_->call({app().verify_btn, "invoke"});
  const std::vector<DialogCall> boxes = dialogs_->messages();
  // Exactly one box: after a failed open the error takes the place of the steps, and the lines
  // that mark the session are skipped.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title(), "Error al abrir WhatsApp Web");
  EXPECT_EQ(boxes[0].icon(), "error");
  EXPECT_EQ(boxes[0].message(),
            "No se pudo abrir WhatsApp Web en el navegador:\n\n"
            "xdg-open: no se encontró el programa\n\n"
            "Por favor, abre manualmente: https://web.whatsapp.com");
  EXPECT_FALSE(app().sesion_verificada);
  EXPECT_EQ(text_of(app().estado_sesion_label), "⚠️ Sesión WhatsApp no verificada");
}

// The reverse order of the first test: verification comes before the customers, so the button must
// stay disabled until there is someone to send to.
TEST_F(CampaignSessionCheck, VerifiedBeforeDataEnablesSendOnceDataArrives) {
  app().verificar_sesion_activa();
  EXPECT_EQ(cget(app().main_btn, "-state"), "disabled");
  cargar_clientes(app(), tabla_sintetica({{Segmento::kPremium, 7, 3}}));
  // Called by hand after loading, as in the first test, to bring the button up to date with the
  // new customers.
  app().actualizar_boton_envio();
  EXPECT_EQ(cget(app().main_btn, "-state"), "normal");
  EXPECT_EQ(text_of(app().main_btn), "🚀 ENVIAR POR WHATSAPP A 3 CLIENTES");
}

}  // namespace
}  // namespace vt::testing
