#include <gtest/gtest.h>

#include "dispatch/franjas_horarias.h"
#include "gui_fixture.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

class TimeSlotWindowTest : public AppTest {
 protected:
  // Opens the window and, once it waits, does `action` with its path.
  bool open_and(std::function<void(const std::string& window)> action) {
    when_idle([this, action] { action(app().ventana_franja); });
    return app().mostrar_ventana_franja_horaria("texto de advertencia");
  }
  void press(const std::string& window, const std::string& text) {
    std::string button = find_by_text(window, text);
    ASSERT_FALSE(button.empty()) << text;
    tk_->call({button, "invoke"});
  }
};

TEST_F(TimeSlotWindowTest, ContinueCancelAndCloseBox) {
  EXPECT_TRUE(open_and([&](const std::string& w) { press(w, "✅ Continuar con envío"); }));
  EXPECT_FALSE(open_and([&](const std::string& w) { press(w, "❌ Cancelar envío"); }));
  EXPECT_FALSE(open_and([&](const std::string& w) {
    tk_->call({tk_->call({"wm", "protocol", w, "WM_DELETE_WINDOW"})});
  }));
  EXPECT_FALSE(app().var_ignorar_franja->get());
}

TEST_F(TimeSlotWindowTest, LayoutAndTheCheckBoxOutliveTheWindow) {
  // Without a window manager (Xvfb) a stacking request made after the window
  // is mapped never shows in its attributes: the requests themselves are recorded.
  std::vector<std::string> stacking_requests;
  tk_->call({"rename", "wm", "vt_test_wm"});
  tk_->create_command("wm", [&](tk::Args args) {
    std::vector<tk::Word> words{"vt_test_wm"};
    for (const std::string& a : args) words.emplace_back(a);
    if (args.size() > 3 && args[0] == "attributes") {
      for (size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "-topmost") stacking_requests.push_back(args[i + 1]);
      }
    }
    return tk_->call(words);
  });
  std::string title, geometry, text, transient_for;
  bool buttons_inside = false;
  EXPECT_FALSE(open_and([&](const std::string& w) {
    tk_->update();
    title = tk_->call({"wm", "title", w});
    geometry = tk_->call({"wm", "geometry", w});
    transient_for = tk_->call({"wm", "transient", w});
    buttons_inside =
        inside_window(w, "✅ Continuar con envío") && inside_window(w, "❌ Cancelar envío");
    press(w, "No mostrar esta advertencia nuevamente");  // a check box ticks when invoked
    press(w, "❌ Cancelar envío");
  }));
  EXPECT_EQ(title, "⚠️ Advertencia de Franja Horaria");
  // Above the main window only, not above every other program.
  EXPECT_EQ(transient_for, ".");
  EXPECT_EQ(stacking_requests, std::vector<std::string>{});
  // At least its design size, larger when its content needs it, and centred.
  expect_centred_child(geometry, 600, 500);
  EXPECT_TRUE(buttons_inside);
  EXPECT_TRUE(app().var_ignorar_franja->get());
}

TEST_F(TimeSlotWindowTest, TheClosingQuestionAndTheButtonsShowAtTheProgramsScaling) {
  tk_->call({"tk", "scaling", 1.25});
  const VerificacionFranja check =
      verificar_franja_horaria(*DateTime::from_civil(2024, 3, 5, 13, 10));
  ASSERT_TRUE(check.advertencia.has_value());
  std::string shown;
  bool question_inside = false, buttons_inside = false;
  when_idle([&] {
    const std::string w = app().ventana_franja;
    question_inside = inside_window(w, "¿Desea continuar con el envío de todas formas?");
    buttons_inside =
        inside_window(w, "✅ Continuar con envío") && inside_window(w, "❌ Cancelar envío");
    screenshot("franja_horaria_1.25");
    std::function<void(const std::string&)> text_of_box = [&](const std::string& parent) {
      for (const std::string& c : tk_->split_list(tk_->call({"winfo", "children", parent}))) {
        if (tk_->call({"winfo", "class", c}) == "Text") shown = tk_->call({c, "get", "1.0", "end"});
        text_of_box(c);
      }
    };
    text_of_box(w);
    press(w, "❌ Cancelar envío");
  });
  EXPECT_FALSE(app().mostrar_ventana_franja_horaria(*check.advertencia));
  // The question stands on its own above the buttons, out of the scrolling text.
  EXPECT_TRUE(question_inside);
  EXPECT_TRUE(buttons_inside);
  EXPECT_TRUE(shown.starts_with("⏰ HORA ACTUAL: 13:10")) << shown;
  EXPECT_EQ(shown.find("¿Desea continuar"), std::string::npos) << shown;
}

}  // namespace
}  // namespace vt::testing
