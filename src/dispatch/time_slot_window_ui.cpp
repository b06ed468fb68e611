// The warning window shown before a send outside the recommended slots.
#include "app/retention_fidelity_app.h"

#include <algorithm>
#include <utility>

#include "platform/tk/widgets.h"

namespace vt::app {

namespace {

// The warning without its closing question, and the question: the last
// paragraph when it asks one ("¿...?"); otherwise the whole text and nothing.
std::pair<std::string, std::string> separar_pregunta_final(const std::string& mensaje) {
  const size_t corte = mensaje.rfind("\n\n");
  if (corte == std::string::npos || mensaje.compare(corte + 2, 2, "¿") != 0 ||
      !mensaje.ends_with("?")) {
    return {mensaje, {}};
  }
  return {mensaje.substr(0, corte), mensaje.substr(corte + 2)};
}

}  // namespace

bool RetentionFidelityApp::mostrar_ventana_franja_horaria(const std::string& mensaje) {
  const std::string window = create_child_window("⚠️ Advertencia de Franja Horaria");
  ventana_franja = window;
  // The closing question is shown on its own right above the buttons, so
  // that no scrolling of the text hides it.
  const auto [detalle, pregunta] = separar_pregunta_final(mensaje);

  // The rows at the foot are packed first: whatever room the window lacks
  // comes out of the text box, never out of the question or the buttons.
  bool result = false;
  const std::string buttons = tk::create(tk, "ttk::frame", window, {"-style", "TFrame"});
  tk::pack(tk, buttons, {"-side", "bottom", "-fill", "x", "-padx", 20, "-pady", 20});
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

  const std::string check_row = tk::create(tk, "ttk::frame", window, {"-style", "TFrame"});
  tk::pack(tk, check_row, {"-side", "bottom", "-fill", "x", "-padx", 20, "-pady", tk::list({10, 0})});
  tk::pack(tk, tk::create(tk, "checkbutton", check_row,
                          {"-text", "No mostrar esta advertencia nuevamente", "-variable",
                           var_ignorar_franja->name(), "-font", tk::font(main_font, 10), "-bg",
                           BG_COLOR, "-selectcolor", BG_COLOR, "-activebackground", BG_COLOR,
                           "-fg", TEXT_COLOR}),
           {"-side", "left"});
  if (!pregunta.empty()) {
    tk::pack(tk, tk::create(tk, "ttk::label", window,
                            {"-text", pregunta, "-font", tk::font(main_font, 11, {"bold"}),
                             "-foreground", TEXT_COLOR, "-wraplength", 540}),
             {"-side", "bottom", "-anchor", "w", "-padx", 20, "-pady", tk::list({10, 0})});
  }

  tk::pack(tk, tk::create(tk, "ttk::label", window,
                          {"-text", "⏰ FRANJA HORARIA NO RECOMENDADA", "-style", "Header.TLabel"}),
           {"-pady", 20});
  tk::pack(tk, tk::create(tk, "label", window,
                          {"-text", "⚠️", "-font", tk::font("Arial", 48), "-bg", BG_COLOR, "-fg",
                           WARNING_COLOR}));

  const std::string panel =
      tk::create(tk, "ttk::frame", window, {"-style", "Elevated.TFrame", "-padding", 20});
  tk::pack(tk, panel, {"-fill", "both", "-expand", 1, "-padx", 20, "-pady", 10});
  // Tall enough for the whole text where the screen allows (a line for the
  // one that wraps); on a small screen it scrolls.
  const int lineas = static_cast<int>(std::count(detalle.begin(), detalle.end(), '\n')) + 2;
  const std::string text = tk::create(
      tk, "text", panel,
      {"-wrap", "word", "-height", std::max(12, lineas), "-font", tk::font(main_font, 10), "-bg", "white", "-fg",
       TEXT_COLOR, "-relief", "solid", "-bd", 1});
  const std::string text_bar = tk::create(tk, "ttk::scrollbar", panel,
                                          {"-orient", "vertical", "-command",
                                           tk::list({text, "yview"})});
  tk::configure(tk, text, {"-yscrollcommand", tk::list({text_bar, "set"})});
  tk::pack(tk, text_bar, {"-side", "right", "-fill", "y"});
  tk::pack(tk, text, {"-side", "left", "-fill", "both", "-expand", 1});
  tk.call({text, "insert", "1.0", detalle});
  tk::configure(tk, text, {"-state", "disabled"});

  place_child_window(window, 600, 500);
  tk.try_call({"grab", "set", window});
  tk.call({"tkwait", "window", window});
  tk.delete_command(go_on);
  tk.delete_command(close);
  ventana_franja.clear();
  return result;
}

}  // namespace vt::app
