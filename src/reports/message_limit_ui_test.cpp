// The program's one message limit in the three saved files: a message within
// it is held whole by each of them, one over it saves nothing and says why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gui_fixture.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/zip_builder.h"
#include "reports/reports_ui_test_util.h"

namespace vt::testing {
namespace {

using platform::testing::read_file;
using platform::testing::TempDir;

// `count` party poppers: four bytes each, two UTF-16 units in a spreadsheet.
std::string poppers(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "🎉";
  return text;
}

class MessageLimit : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (HasFatalFailure()) return;
    install_customers(make_customers(2));
  }
  void type_message(const std::string& text) {
    tk_->call({app().message_text, "delete", "1.0", "end"});
    tk_->call({app().message_text, "insert", "1.0", text});
  }
  std::string message_box() { return tk_->call({app().message_text, "get", "1.0", "end-1c"}); }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const DialogCall& c : dialogs_->messages()) out.push_back(c.title() + ": " + c.message());
    return out;
  }
};

TEST_F(MessageLimit, TheLongestMessageIsHeldWholeByEveryFile) {
  const std::string longest = poppers(10000);
  type_message(longest);
  TempDir dir;
  dialogs_->answer_save_file(dir.file("borrador.json"));
  press_button(*tk_, "💾 Guardar borrador");
  dialogs_->answer_save_file(dir.file("informe.txt"));
  press_button(*tk_, "📄 Descargar informe");
  dialogs_->answer_save_file(dir.file("numeros.xlsx"));
  press_button(*tk_, "📱 Descargar números");
  const std::vector<std::string> seen = boxes();
  ASSERT_EQ(seen.size(), 3u);
  for (const std::string& box : seen) EXPECT_EQ(box.rfind("Éxito: ", 0), 0u) << box;

  EXPECT_EQ(nlohmann::json::parse(read_file(dir.file("borrador.json")))["mensaje"], longest);
  EXPECT_NE(read_file(dir.file("informe.txt")).find("\n" + longest + "\n"), std::string::npos);
  const std::string strings =
      platform::testing::zip_entry(read_file(dir.file("numeros.xlsx")), "xl/sharedStrings.xml");
  EXPECT_NE(strings.find(">" + longest + "<"), std::string::npos);

  // The draft opens again with the whole message.
  type_message("otro");
  dialogs_->answer_open_file(dir.file("borrador.json"));
  press_button(*tk_, "📂 Abrir borrador");
  EXPECT_EQ(boxes().back(), "Éxito: Borrador cargado correctamente");
  EXPECT_EQ(message_box(), longest);
}

TEST_F(MessageLimit, OneCharacterMoreSavesNothingAndSaysWhy) {
  type_message(poppers(10000) + "!");
  const std::string why = "El mensaje tiene 10.001 caracteres y el máximo es 10.000.";
  struct Case {
    const char* button;
    std::string box;
  } cases[] = {
      {"💾 Guardar borrador", "Error: No se pudo guardar el borrador: " + why},
      {"📄 Descargar informe", "Error: No se pudo guardar el informe: " + why},
      {"📱 Descargar números", "Error: No se pudo guardar la plantilla: " + why},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dialogs_->clear();
    dialogs_->answer_save_file(dir.file("archivo"));
    press_button(*tk_, c.button);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
    // Told before a file is asked for: no dialog, no file.
    EXPECT_EQ(dialogs_->calls().size(), 1u) << c.button;
  }
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace vt::testing
