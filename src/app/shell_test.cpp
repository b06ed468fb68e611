#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

using ShellTest = AppTest;

TEST_F(ShellTest, MainWindowSettings) {
  tk::Interp& tk = *tk_;
  EXPECT_EQ(tk.call({"wm", "title", "."}), "VELORIN TAMBRIX - Panel de Retención y Fidelización");
  EXPECT_EQ(tk.call({"wm", "minsize", "."}), "1000 800");
  pump();
  EXPECT_EQ(tk.call({"winfo", "width", "."}), "1200");
  EXPECT_EQ(tk.call({"winfo", "height", "."}), "1050");
}

TEST_F(ShellTest, MainFontFallsBackToArialWithoutSegoeUi) {
  // Debian ships no "Segoe UI": every style that names the main font uses Arial.
  ASSERT_NE(tk_->call({"lsearch", "-exact", tk_->call({"font", "families"}), "Segoe UI"}), "0");
  EXPECT_EQ(app().main_font, "Arial");
  EXPECT_EQ(tk_->call({"ttk::style", "lookup", "Primary.TButton", "-font"}), "Arial 11 bold");
  EXPECT_EQ(tk_->call({"ttk::style", "lookup", "Treeview", "-font"}), "Arial 10");
}

TEST_F(ShellTest, StylesAndStateMaps) {
  tk::Interp& tk = *tk_;
  auto lookup = [&](const char* style, const char* option, const char* state = nullptr) {
    if (state) return tk.call({"ttk::style", "lookup", style, option, state});
    return tk.call({"ttk::style", "lookup", style, option});
  };
  EXPECT_EQ(tk.call({"ttk::style", "theme", "use"}), "clam");
  EXPECT_EQ(lookup("Premium.TButton", "-foreground"), "#333");
  EXPECT_EQ(lookup("Premium.TButton", "-background"), "#ffc107");
  EXPECT_EQ(lookup("Activo.TButton", "-foreground"), "white");
  EXPECT_EQ(lookup("Primary.TButton", "-background"), "#7E57C2");
  EXPECT_EQ(lookup("Primary.TButton", "-background", "active"), "#5E35B1");
  EXPECT_EQ(lookup("Primary.TButton", "-relief", "pressed"), "sunken");
  EXPECT_EQ(lookup("Primary.TButton", "-relief", "!pressed"), "raised");
  EXPECT_EQ(lookup("Secondary.TButton", "-background", "active"), "#D1C4E9");
  EXPECT_EQ(lookup("Treeview.Heading", "-background", "active"), "#B388FF");
  EXPECT_EQ(lookup("Card.TFrame", "-padding"), "25");
  EXPECT_EQ(lookup(".", "-background"), "#F5F3FF");
}

TEST_F(ShellTest, WheelDeltasScrollTruncatedUnits) {
  // Make the page taller than the canvas so that it can scroll.
  tk::Interp& tk = *tk_;
  tk.call({app().page_frame, "configure", "-height", 20000});
  tk.call({"pack", "propagate", app().page_frame, 0});
  pump();
  auto top = [&] { return std::stod(tk.split_list(tk.call({app().canvas, "yview"}))[0]); };
  tk.call({app().canvas, "yview", "moveto", 0.5});
  const double start = top();
  app().on_mousewheel(60);
  EXPECT_DOUBLE_EQ(top(), start);
  app().on_mousewheel(120);
  const double one_up = top();
  EXPECT_LT(one_up, start);
  app().on_mousewheel(-360);
  const double three_down = top();
  EXPECT_NEAR(three_down - one_up, 3 * (start - one_up), 1e-9);
  app().on_mousewheel_linux(4);
  EXPECT_NEAR(top(), three_down - (start - one_up), 1e-9);
  app().on_mousewheel_linux(7);
  EXPECT_NEAR(top(), three_down - (start - one_up), 1e-9);
}

TEST_F(ShellTest, CentringKeepsNegativeOffsets) {
  tk::Interp& tk = *tk_;
  // A window larger than the 1600x1200 test screen in height and width.
  tk.call({"wm", "geometry", ".", "2000x1500"});
  app().center_window();
  EXPECT_EQ(tk.call({"wm", "geometry", "."}), "2000x1500+-200+-150");
  tk.call({"wm", "geometry", ".", "1200x1050"});
  app().center_window();
  EXPECT_EQ(tk.call({"wm", "geometry", "."}), "1200x1050+200+75");
}

TEST_F(ShellTest, PlaceholderFollowsFocus) {
  tk::Interp& tk = *tk_;
  const std::string placeholder = "🔍 Buscar cliente, email o teléfono...";
  std::string entry = tk::create(tk, "ttk::entry", ".");
  tk::pack(tk, entry);
  std::string other = tk::create(tk, "ttk::entry", ".");
  tk::pack(tk, other);
  app().add_placeholder_functionality(entry, placeholder);
  auto text = [&] { return tk.call({entry, "get"}); };
  auto color = [&] { return tk::cget(tk, entry, "-foreground"); };
  EXPECT_EQ(text(), placeholder);
  EXPECT_EQ(color(), "#a0a0a0");

  tk.call({"event", "generate", entry, "<FocusIn>"});
  EXPECT_EQ(text(), "");
  EXPECT_EQ(color(), "#333333");
  tk.call({"event", "generate", entry, "<FocusOut>"});
  EXPECT_EQ(text(), placeholder);
  EXPECT_EQ(color(), "#a0a0a0");

  tk.call({"event", "generate", entry, "<FocusIn>"});
  tk.call({entry, "insert", 0, "Ana"});
  tk.call({"event", "generate", entry, "<FocusOut>"});
  EXPECT_EQ(text(), "Ana");
  EXPECT_EQ(color(), "#333333");

  // Typed exactly the placeholder: erased on the next focus.
  tk.call({entry, "delete", 0, "end"});
  tk.call({entry, "insert", 0, placeholder});
  tk.call({"event", "generate", entry, "<FocusIn>"});
  EXPECT_EQ(text(), "");
}

}  // namespace
}  // namespace vt::testing
