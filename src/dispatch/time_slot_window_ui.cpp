// The warning window shown before a send outside the recommended slots.
#include "app/retention_fidelity_app.h"

#include "platform/tk/widgets.h"

namespace vt::app {

bool RetentionFidelityApp::mostrar_ventana_franja_horaria(const std::string& mensaje) {
  const std::string window = create_child_window("⚠️ Advertencia de Franja Horaria");
  ventana_franja = window;

  tk::pack(tk, tk::create(tk, "ttk::label", window,
                          {"-text", "⏰ FRANJA HORARIA NO RECOMENDADA", "-style", "Header.TLabel"}),
           {"-pady", 20});
  tk::pack(tk, tk::create(tk, "label", window,
                          {"-text", "⚠️", "-font", tk::font("Arial", 48), "-bg", BG_COLOR, "-fg",
                           WARNING_COLOR}));

  const std::string panel =
      tk::create(tk, "ttk::frame", window, {"-style", "Elevated.TFrame", "-padding", 20});
  tk::pack(tk, panel, {"-fill", "both", "-expand", 1, "-padx", 20, "-pady", 10});
  const std::string text = tk::create(
      tk, "text", panel,
      {"-wrap", "word", "-height", 12, "-font", tk::font(main_font, 10), "-bg", "white", "-fg",
       TEXT_COLOR, "-relief", "solid", "-bd", 1});
  const std::string text_bar = tk::create(tk, "ttk::scrollbar", panel,
                                          {"-orient", "vertical", "-command",
                                           tk::list({text, "yview"})});
  tk::configure(tk, text, {"-yscrollcommand", tk::list({text_bar, "set"})});
  tk::pack(tk, text_bar, {"-side", "right", "-fill", "y"});
  tk::pack(tk, text, {"-side", "left", "-fill", "both", "-expand", 1});
  tk.call({text, "insert", "1.0", mensaje});
  tk::configure(tk, text, {"-state", "disabled"});

  const std::string check_row = tk::create(tk, "ttk::frame", window, {"-style", "TFrame"});
  tk::pack(tk, check_row, {"-fill", "x", "-padx", 20, "-pady", tk::list({10, 0})});
  tk::pack(tk, tk::create(tk, "checkbutton", check_row,
                          {"-text", "No mostrar esta advertencia nuevamente", "-variable",
                           var_ignorar_franja->name(), "-font", tk::font(main_font, 10), "-bg",
                           BG_COLOR, "-selectcolor", BG_COLOR, "-activebackground", BG_COLOR,
                           "-fg", TEXT_COLOR}),
           {"-side", "left"});

  bool result = false;
  const std::string buttons = tk::create(tk, "ttk::frame", window, {"-style", "TFrame"});
  tk::pack(tk, buttons, {"-fill", "x", "-padx", 20, "-pady", 20});
  const std::string close = tk.create_callback([this, window] {
    tk.call({"destroy", window});
  });
  const std::string go_on = tk.create_callback([this, window, &result] {
    result = true;
    tk.call({"destroy", window});
  });
  tk::pack(tk, tk::create(tk, "ttk::button", buttons,
                          {"-text", "✅ Continuar con envío", "-style", "Primary.TButton",
                           "-command", go_on}),
           {"-side", "left", "-padx", tk::list({0, 10})});
  tk::pack(tk, tk::create(tk, "ttk::button", buttons,
                          {"-text", "❌ Cancelar envío", "-style", "Secondary.TButton",
                           "-command", close}),
           {"-side", "left"});
  tk.call({"wm", "protocol", window, "WM_DELETE_WINDOW", close});

  place_child_window(window, 600, 500);
  tk.try_call({"grab", "set", window});
  tk.call({"tkwait", "window", window});
  tk.delete_command(go_on);
  tk.delete_command(close);
  ventana_franja.clear();
  return result;
}

}  // namespace vt::app
