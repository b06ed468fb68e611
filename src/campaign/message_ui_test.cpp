#include <gtest/gtest.h>

#include "campaign/campaign_ui_test_util.h"
#include "campaign/plantillas_mensaje.h"
#include "gui_fixture.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

class CampaignMessage : public AppTest {
 protected:
  // The box's content without the newline the text widget always ends with.
  std::string message() { return tk_->call({app().message_text, "get", "1.0", "end-1c"}); }
  void press_template(const std::string& name) {
    const std::string button = widget_with_text(*tk_, ".", name);
    ASSERT_FALSE(button.empty()) << name;
    ASSERT_EQ(tk::cget(*tk_, button, "-style"), "Action.TButton");
    tk_->call({button, "invoke"});
  }
};

TEST_F(CampaignMessage, StartsWithTheOfferTemplate) {
  EXPECT_EQ(message(), *plantilla_mensaje("Oferta especial"));
  EXPECT_FALSE(app().var_personalizar_mensaje->get());
  EXPECT_EQ(tk_->call({app().entry_empresa, "get"}), "NOMBRE DE TU EMPRESA");
}

TEST_F(CampaignMessage, TemplatesReplaceWhateverWasTyped) {
  tk_->call({app().message_text, "insert", "end", "\nMis cambios"});
  tk_->call({app().entry_empresa, "delete", 0, "end"});
  tk_->call({app().entry_empresa, "insert", 0, "Mi Tienda"});
  press_template("Recordatorio");
  EXPECT_EQ(message(), *plantilla_mensaje("Recordatorio"));
  // The company name is used only when sending.
  EXPECT_NE(message().find("Equipo de [Empresa] ⚡"), std::string::npos);
  press_template("Reactivación");
  EXPECT_EQ(message(), *plantilla_mensaje("Reactivación"));
  press_template("Personalizado");
  EXPECT_EQ(message(), *plantilla_mensaje("Personalizado"));
  app().aplicar_plantilla("Oferta");
  EXPECT_EQ(message(), *plantilla_mensaje("Personalizado"));
  // A template is no strategy.
  EXPECT_EQ(app().estrategia_var->get(), "Crecimiento Balanceado");
}

TEST_F(CampaignMessage, PersonalisationUsesTheCompanyEntryAsTyped) {
  Cliente ana;
  ana.Nombre = "Ana";
  tk_->call({app().entry_empresa, "delete", 0, "end"});
  tk_->call({app().entry_empresa, "insert", 0, "Mi Tienda"});
  EXPECT_EQ(app().preparar_mensaje_personalizado(
                "¡Hola [Nombre]! 👋\nTe extrañamos en [Empresa] 😊 [nombre] [ Empresa ]", ana),
            "¡Hola Ana! 👋\nTe extrañamos en Mi Tienda 😊 [nombre] [ Empresa ]");
  tk_->call({app().entry_empresa, "delete", 0, "end"});
  EXPECT_EQ(app().preparar_mensaje_personalizado("En [Empresa] ya.", ana), "En  ya.");
  // The box keeps its placeholders.
  EXPECT_NE(message().find("[Nombre]"), std::string::npos);
}

TEST_F(CampaignMessage, PersonaliseCheckBoxWritesItsFlag) {
  tk_->call({app().chk_personalizar, "invoke"});
  EXPECT_TRUE(app().var_personalizar_mensaje->get());
  EXPECT_EQ(tk::cget(*tk_, app().chk_personalizar, "-text"),
            "Personalizar mensaje con nombre del cliente");
}

}  // namespace
}  // namespace vt::testing
