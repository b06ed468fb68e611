#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vt::testing
