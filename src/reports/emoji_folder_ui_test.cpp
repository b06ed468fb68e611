// A folder whose name holds an emoji, reached through Tk's own file dialogs
// as a user reaches it: the dialog lists the folder (in Tcl's form of the
// name), the user opens it and picks or names a file there. Every file the
// program opens or saves must then land in that very folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui_fixture.h"
#include "platform/testing/temp_dir.h"
#include "platform/tk/widgets.h"
#include "platform/workbook.h"
#include "reports/reports_ui_test_util.h"

namespace vt::testing {
namespace {

using platform::testing::TempDir;

class EmojiFolder : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (HasFatalFailure()) return;
    // Tk's own dialogs instead of the stand-ins (message boxes keep theirs).
    tk_->call({"proc", "tk_getOpenFile", "args", "::tk::dialog::file:: open {*}$args"});
    tk_->call({"proc", "tk_getSaveFile", "args", "::tk::dialog::file:: save {*}$args"});
    // The dialogs open first in the program's current folder.
    first_folder_ = tk_->call({"pwd"});
    tk_->call({"cd", parent_.path().string()});
    std::filesystem::create_directory(folder());
  }
  void TearDown() override {
    if (tk_) tk_->try_call({"cd", first_folder_});
    AppTest::TearDown();
  }

  std::string folder() const { return parent_.file("Clientes 📁"); }
  std::string in_folder(const std::string& name) const { return folder() + "/" + name; }

  // Answers the next file dialog as a user would: opens the folder it lists
  // first (when `open_folder`), types `name` as the file's name (when not
  // empty; a save dialog already holds the suggested one) and presses OK.
  // A dialog still open seconds later (the answer went wrong) is cancelled,
  // so that a failing test ends.
  void answer_dialog(bool open_folder, const std::string& name = "") {
    const int number = ++dialogs_answered_;
    when_idle([this, open_folder, name] {
      tk_->update();
      if (open_folder) {
        EXPECT_EQ(tk_->call({kDialog + ".contents.icons", "get", 0}), "Clientes 📁");
        tk_->call({kDialog + ".contents.icons", "selection", "set", 0});
        tk_->call({kDialog + ".contents.f2.ok", "invoke"});
        tk_->update();
      }
      if (!name.empty()) {
        tk_->call({kDialog + ".contents.f2.ent", "delete", 0, "end"});
        tk_->call({kDialog + ".contents.f2.ent", "insert", 0, name});
      }
      tk_->call({kDialog + ".contents.f2.ok", "invoke"});
    });
    const std::string rescue = tk_->create_callback([this, number] {
      if (number != dialogs_answered_ || !tk::exists(*tk_, kDialog) ||
          tk_->call({"winfo", "ismapped", kDialog}) != "1") {
        return;
      }
      ADD_FAILURE() << "the file dialog stayed open";
      tk_->call({kDialog + ".contents.f2.cancel", "invoke"});
    });
    tk_->call({"after", 5000, rescue});
  }
  std::string last_box() const {
    const std::vector<DialogCall> boxes = dialogs_->messages();
    return boxes.empty() ? std::string() : boxes.back().title() + ": " + boxes.back().message();
  }

  inline static const std::string kDialog = ".__tk_filedialog";
  TempDir parent_;
  std::string first_folder_;
  int dialogs_answered_ = 0;
};

TEST_F(EmojiFolder, FilesAreOpenedFromItAndSavedIntoIt) {
  const DateTime day = *DateTime::from_civil(2024, 3, 1, 9, 0);
  const std::vector<platform::SheetData> purchases = {
      {"Hoja1",
       {"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"},
       {{std::string("Ana"), std::string("Gómez"), std::string("3001234567"),
         std::string("ana@ejemplo.co"), day},
        {std::string("Luis"), std::string("Pérez"), std::string("3109876543"),
         std::string("luis@ejemplo.co"), day}}}};
  ASSERT_TRUE(platform::write_workbook(in_folder("compras.xlsx"), purchases).ok());

  answer_dialog(true, "compras.xlsx");
  press_button(*tk_, "📂 Examinar Archivos");
  ASSERT_EQ(last_box(), "Éxito: Datos cargados correctamente: 2 compras registradas");

  // The dialog now opens in the folder, with the suggested name typed in.
  answer_dialog(false);
  press_button(*tk_, "📄 Descargar informe");
  EXPECT_EQ(last_box(), "Éxito: Informe guardado en:\n" + in_folder("informe_envio_20240305_1000.txt"));

  answer_dialog(false);
  press_button(*tk_, "💾 Guardar borrador");
  EXPECT_EQ(last_box(), "Éxito: Borrador guardado correctamente");

  answer_dialog(false, "numeros.xlsx");
  press_button(*tk_, "📱 Descargar números");
  EXPECT_EQ(last_box().rfind("Éxito: Plantilla de números guardada en:\n" + in_folder("numeros.xlsx"), 0),
            0u)
      << last_box();

  EXPECT_EQ(std::filesystem::exists(in_folder("informe_envio_20240305_1000.txt")), true);
  EXPECT_EQ(std::filesystem::exists(in_folder("borrador_campana_20240305_1000.json")), true);
  EXPECT_EQ(std::filesystem::exists(in_folder("numeros.xlsx")), true);
  EXPECT_EQ(parent_.entries(), std::vector<std::string>{"Clientes 📁"});

  // And what was saved there opens again from there.
  answer_dialog(false, "numeros.xlsx");
  press_button(*tk_, "📋 Cargar restringidos");
  EXPECT_NE(last_box().find("• Total de números: 2\n• Archivo: numeros.xlsx"), std::string::npos)
      << last_box();
  answer_dialog(false, "borrador_campana_20240305_1000.json");
  press_button(*tk_, "📂 Abrir borrador");
  EXPECT_EQ(last_box(), "Éxito: Borrador cargado correctamente");
}

}  // namespace
}  // namespace vt::testing
