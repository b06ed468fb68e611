// Construction of the application object, the main window and its scrolling page.
#include "app/retention_fidelity_app.h"

#include <algorithm>
#include <iostream>

#include "base/parallel.h"
#include "base/window_geometry.h"
#include "campaign/audiencia.h"
#include "intake/purchase_table.h"
#include "platform/delivery/browser.h"
#include "dispatch/delivery_facility.h"
#include "platform/tk/widgets.h"
#include "platform/tk/window_title.h"
#include "views/busqueda_clientes.h"
#include "views/vista_clientes.h"

namespace vt::app {

using tk::Word;

namespace {

// Bind tag of the page's wheel scrolling, for widgets inside the page.
constexpr const char* kPageWheelTag = "vt_page_wheel";

// "Segoe UI" when the system has exactly that family, "Arial" otherwise.
std::string choose_main_font(tk::Interp& tk) {
  // A failed font query must not stop the program from starting: the error is dropped and control
  // reaches the fallback below. The name has to match exactly, including case.
  try {
    for (const std::string& family : tk.split_list(tk.call({"font", "families"}))) {
      if (family == "Segoe UI") return family;
    }
  } catch (const tk::TclError&) {
  }
  return "Arial";
}

}  // namespace

RetentionFidelityApp::RetentionFidelityApp(tk::Interp& interp, Services svc)
    : tk(interp), services(svc) {
  // A load reads on three threads beside this one (inflating, filling the
  // purchase table, and making the table's memory ready) and makes a large
  // workbook's customer records on two: those threads start with the window
  // rather than in the middle of a load.
  prepare_pooled_threads(3);
  // Window managers get every title as UTF-8 (emoji included), not in Tk's form.
  tk::keep_titles_utf8(tk);
  tk.call({"wm", "title", root, "VELORIN TAMBRIX - Panel de Retención y Fidelización"});
  tk.call({"wm", "geometry", root, "1200x1050"});
  tk.call({"wm", "minsize", root, 1000, 800});
  main_font = choose_main_font(tk);
  init_state();
  setup_styles();
  create_widgets();
  center_window();
  whatsapp_disponible = verificar_disponibilidad_envio();
  actualizar_boton_envio();
}

RetentionFidelityApp::~RetentionFidelityApp() {
  if (!banner_tic_pendiente_.empty()) tk.try_call({"after", "cancel", banner_tic_pendiente_});
  if (revision_) {
    revision_->sleeper->request_stop();
    if (revision_->worker.joinable()) revision_->worker.join();
  }
  if (comprobacion_sesion_) {
    comprobacion_sesion_->sleeper->request_stop();
    if (comprobacion_sesion_->worker.joinable()) comprobacion_sesion_->worker.join();
  }
  // A send still running must not outlive the object it reports to: stop it
  // and wait for its worker (its pauses end at once on a stop).
  if (envio_) {
    parar_temporizador_envio(*envio_);
    envio_->sleeper->request_stop();
    if (envio_->worker.joinable()) envio_->worker.join();
  }
}

// An injected stream takes precedence over standard output, so console text can be captured. The
// stream is not owned here and must stay alive as long as this object writes to it.
std::ostream& RetentionFidelityApp::console() {
  return services.console ? *services.console : std::cout;
}

// The screen size is asked from Tk on each call instead of being kept, so later placements use the
// current answer.
Rect RetentionFidelityApp::usable_screen_area() {
  return usable_screen(std::stoi(tk.call({"winfo", "screenwidth", root})),
                       std::stoi(tk.call({"winfo", "screenheight", root})));
}

void RetentionFidelityApp::center_window() {
  // Tk reports a size of 1 for a window it has not laid out yet, so the pending layout work must
  // finish before the sizes are read.
  tk.update_idletasks();
  // The design's 1200 x 1050 does not fit a laptop's screen: the window
  // takes what the screen offers, and its page scrolls.
  const Rect screen = usable_screen_area();
  // If 1366 x 728 is usable, a 1200 x 1050 window becomes 1200 x 728 here, and the minimum size
  // below becomes 1000 x 728.
  const int width = std::min(std::stoi(tk.call({"winfo", "width", root})), screen.width);
  const int height = std::min(std::stoi(tk.call({"winfo", "height", root})), screen.height);
  // The minimum has to shrink before the geometry is set; a minimum height of 800 would otherwise
  // keep the window taller than a 728-pixel area.
  tk.call({"wm", "minsize", root, std::min(1000, screen.width), std::min(800, screen.height)});
  const Rect placed =
      centred_on({screen.x, screen.y, screen.width, screen.height}, width, height, screen);
  // Tk expects the form "1200x728+83+0". A negative position comes out as "+-10", which Tk accepts
  // as a point beyond the left or top edge.
  tk.call({"wm", "geometry", root,
           std::to_string(placed.width) + "x" + std::to_string(placed.height) + "+" +
               std::to_string(placed.x) + "+" + std::to_string(placed.y)});
}

// Returns an empty window without a size. The caller adds the content first and then calls
// place_child_window, which measures it. Being transient ties the window to the main one, so
// window managers keep it in front and minimise the two together.
std::string RetentionFidelityApp::create_child_window(const std::string& title) {
  const std::string window = tk::create(tk, "toplevel", root, {"-bg", BG_COLOR});
  tk.call({"wm", "title", window, title});
  tk.call({"wm", "transient", window, root});
  return window;
}

RetentionFidelityApp::HeadedWindow RetentionFidelityApp::create_headed_window(
    const std::string& title, const std::string& heading, int padding) {
  const std::string window = create_child_window(title);
  tk.call({"wm", "resizable", window, 1, 1});
  const std::string content = tk::create(tk, "ttk::frame", window, {"-padding", padding});
  tk::pack(tk, content, {"-fill", "both", "-expand", 1});
  tk::pack(tk, tk::create(tk, "ttk::label", content, {"-text", heading, "-style", "Header.TLabel"}),
           {"-anchor", "w"});
  return {window, content};
}

void RetentionFidelityApp::pack_close_and_action(const std::string& buttons,
                                                 const std::string& window, const std::string& text,
                                                 const std::string& command) {
  tk::pack(tk,
           tk::create(tk, "ttk::button", buttons,
                      {"-text", "Cerrar", "-style", "Secondary.TButton", "-command",
                       tk::list({"destroy", window})}),
           {"-side", "right"});
  tk::pack(tk,
           tk::create(tk, "ttk::button", buttons,
                      {"-text", text, "-style", "Secondary.TButton", "-command", command}),
           {"-side", "right", "-padx", tk::list({0, 5})});
}

void RetentionFidelityApp::place_child_window(const std::string& window, int width, int height) {
  // The requested sizes read below are right only after Tk has worked out the layout of the
  // window's content.
  tk.update_idletasks();
  // The sizes are the design's at the usual scaling; larger fonts or a
  // larger scaling ask for more, and a small screen gives less: the windows
  // keep their buttons in a part that never shrinks (see their layouts).
  width = std::max(width, std::stoi(tk.call({"winfo", "reqwidth", window})));
  // The given size acts as a lower bound: a height of 400 with content that asks for 460 becomes
  // 460.
  height = std::max(height, std::stoi(tk.call({"winfo", "reqheight", window})));
  const Rect main{std::stoi(tk.call({"winfo", "x", root})), std::stoi(tk.call({"winfo", "y", root})),
                  std::stoi(tk.call({"winfo", "width", root})),
                  std::stoi(tk.call({"winfo", "height", root}))};
  const Rect placed = centred_on(main, width, height, usable_screen_area());
  tk.call({"wm", "geometry", window,
           std::to_string(placed.width) + "x" + std::to_string(placed.height) + "+" +
               std::to_string(placed.x) + "+" + std::to_string(placed.y)});
}

// Scrolls by the smallest amount that brings the widget into view. With a page of 2000 pixels, a
// view of 800 and the page at its top, a widget from 900 to 1000 needs an offset of 1000 - 800 =
// 200, so the canvas moves to the fraction 0.1.
void RetentionFidelityApp::scroll_page_to_show(const std::string& widget) {
  tk.update_idletasks();
  const double page = std::stod(tk.call({"winfo", "height", page_frame}));
  const double view = std::stod(tk.call({"winfo", "height", canvas}));
  // A page that fits in the view has nowhere to scroll.
  if (page <= view) return;
  // Both screen positions shift equally as the page scrolls, so their difference is the widget's
  // fixed place within the page.
  const double top = std::stod(tk.call({"winfo", "rooty", widget})) -
                     std::stod(tk.call({"winfo", "rooty", page_frame}));
  const double bottom = top + std::stod(tk.call({"winfo", "height", widget}));
  // yview gives the hidden part above the view as a fraction of the page; multiplied by the height
  // it becomes pixels, comparable with top and bottom.
  const double shown = std::stod(tk.split_list(tk.call({canvas, "yview"})).at(0)) * page;
  double wanted = shown;
  if (bottom > shown + view) wanted = bottom - view;
  // The top is tested last so that it wins: a widget taller than the view shows its beginning
  // rather than its end.
  if (top < wanted) wanted = top;
  if (wanted != shown) tk.call({canvas, "yview", "moveto", wanted / page});
  tk.update_idletasks();
}

void RetentionFidelityApp::create_widgets() {
  std::string main_frame = tk::create(tk, "ttk::frame", root, {"-style", "TFrame"});
  tk::pack(tk, main_frame, {"-fill", "both", "-expand", 1});

  canvas = tk::create(tk, "canvas", main_frame, {"-bg", BG_COLOR, "-highlightthickness", 0});
  scrollbar = tk::create(tk, "ttk::scrollbar", main_frame,
                         {"-orient", "vertical", "-command", tk::list({canvas, "yview"})});
  tk::configure(tk, canvas, {"-yscrollcommand", tk::list({scrollbar, "set"})});

  page_frame = tk::create(tk, "ttk::frame", canvas, {"-style", "TFrame"});
  page_window = tk.call({canvas, "create", "window", 0, 0, "-window", page_frame, "-anchor", "nw"});

  tk.call({"bind", page_frame, "<Configure>", tk.create_callback([this] {
             tk.call({canvas, "configure", "-scrollregion", tk.call({canvas, "bbox", "all"})});
           })});
  const std::string on_canvas_size = tk.create_callback([this](tk::Args args) {
    configure_canvas(std::stoi(args.at(0)));
    return std::string();
  });
  tk.call({"bind", canvas, "<Configure>", on_canvas_size + " %w"});

  const std::string wheel = tk.create_callback([this](tk::Args args) {
    on_mousewheel(std::stoi(args.at(0)));
    return std::string();
  });
  const std::string wheel_linux = tk.create_callback([this](tk::Args args) {
    on_mousewheel_linux(std::stoi(args.at(0)));
    return std::string();
  });
  // The wheel scrolls the page wherever the pointer is in the main window:
  // every widget of the main window carries its toplevel's tag, ".", after
  // its own and its class's. Widgets that scroll themselves (the table, the
  // message box) keep the wheel to themselves.
  const std::string page_wheel = tk.create_callback([this](tk::Args args) {
    if (!scrolls_itself(args.at(0))) on_mousewheel(std::stoi(args.at(1)));
    return std::string();
  });
  const std::string page_wheel_linux = tk.create_callback([this](tk::Args args) {
    if (!scrolls_itself(args.at(0))) on_mousewheel_linux(std::stoi(args.at(1)));
    return std::string();
  });
  tk.call({"bind", root, "<MouseWheel>", page_wheel + " %W %D"});
  tk.call({"bind", root, "<Button-4>", page_wheel_linux + " %W %b"});
  tk.call({"bind", root, "<Button-5>", page_wheel_linux + " %W %b"});
  // The same scrolling for widgets whose own class would change a value on
  // the wheel (route_wheel_to_page); "break" keeps the class binding out.
  tk.call({"bind", kPageWheelTag, "<MouseWheel>", wheel + " %D; break"});
  tk.call({"bind", kPageWheelTag, "<Button-4>", wheel_linux + " %b; break"});
  tk.call({"bind", kPageWheelTag, "<Button-5>", wheel_linux + " %b; break"});

  tk::pack(tk, canvas, {"-side", "left", "-fill", "both", "-expand", 1, "-padx", tk::list({20, 0})});
  tk::pack(tk, scrollbar, {"-side", "right", "-fill", "y", "-padx", tk::list({0, 20})});

  build_header(page_frame);
  std::string separator = tk::create(tk, "ttk::separator", page_frame, {"-orient", "horizontal"});
  tk::pack(tk, separator, {"-fill", "x", "-padx", 30, "-pady", 10});
  create_upload_section(page_frame);
  create_analysis_section(page_frame);
  create_campaign_section_mejorada(page_frame);
  build_footer(page_frame);
}

// Tk runs a widget's bind tags from left to right, so the page tag goes right after the widget's
// own tag and ahead of its class. A combobox with ".c TCombobox . all" becomes ".c vt_page_wheel
// TCombobox . all": its own bindings still run, and then the page scrolls.
void RetentionFidelityApp::route_wheel_to_page(const std::string& widget) {
  std::vector<Word> tags;
  for (const std::string& tag : tk.split_list(tk.call({"bindtags", widget}))) {
    tags.emplace_back(tag);
    if (tag == widget) tags.emplace_back(kPageWheelTag);
  }
  tk.call({"bindtags", widget, tk::list(tags)});
}

bool RetentionFidelityApp::scrolls_itself(const std::string& widget) {
  // A widget destroyed by its own binding before this one ran has no class.
  if (tk.call({"winfo", "exists", widget}) != "1") return true;
  const std::string cls = tk.call({"winfo", "class", widget});
  return cls == "Treeview" || cls == "Text" || cls == "Listbox";
}

// The embedded frame would otherwise keep its natural width. Setting it may change the page's
// height, which triggers the page's own handler and not this one again, so the two do not loop.
void RetentionFidelityApp::configure_canvas(int width) {
  tk.call({canvas, "itemconfigure", page_window, "-width", width});
}

// One notch of a classic wheel is 120, positive when turned away from the user, while positive
// canvas units go down; the sign is therefore reversed, and +240 scrolls two units up.
void RetentionFidelityApp::on_mousewheel(int delta) {
  // Truncated toward zero: a fine-grained wheel's +60 scrolls nothing.
  const int units = -(delta / 120);
  tk.call({canvas, "yview", "scroll", units, "units"});
}

void RetentionFidelityApp::on_mousewheel_linux(int button) {
  if (button == 4) {
    tk.call({canvas, "yview", "scroll", -1, "units"});
  } else if (button == 5) {
    tk.call({canvas, "yview", "scroll", 1, "units"});
  }
}

void RetentionFidelityApp::build_header(const std::string& parent) {
  // The four padding values are left, top, right and bottom.
  std::string header = tk::create(tk, "ttk::frame", parent,
                                  {"-style", "TFrame", "-padding", tk::list({30, 20, 30, 10})});
  tk::pack(tk, header, {"-fill", "x"});

  std::string logo_row = tk::create(tk, "ttk::frame", header, {"-style", "TFrame"});
  tk::pack(tk, logo_row, {"-anchor", "w"});
  // This is a classic label, which takes no ttk style, so it needs the page's background colour
  // set directly.
  std::string mark = tk::create(tk, "label", logo_row,
                                {"-text", "⚡", "-font", tk::font("Arial", 36), "-bg", BG_COLOR,
                                 "-fg", PRIMARY_COLOR});
  tk::pack(tk, mark, {"-side", "left", "-padx", tk::list({0, 15})});

  std::string name_block = tk::create(tk, "ttk::frame", logo_row, {"-style", "TFrame"});
  tk::pack(tk, name_block, {"-side", "left"});
  std::string first = tk::create(tk, "ttk::label", name_block,
                                 {"-text", "VELORIN", "-style", "MainHeader.TLabel"});
  tk::pack(tk, first, {"-anchor", "w"});
  std::string rest = tk::create(tk, "ttk::label", name_block,
                                {"-text", "TAMBRIX", "-font", tk::font(main_font, 16, {"bold"}),
                                 "-foreground", ACCENT_COLOR});
  tk::pack(tk, rest, {"-anchor", "w"});

  std::string tagline =
      tk::create(tk, "ttk::label", header,
                 {"-text", "Sistema Inteligente de Retención y Fidelización de Clientes", "-font",
                  tk::font(main_font, 14), "-foreground", "#666"});
  tk::pack(tk, tagline, {"-anchor", "w", "-pady", tk::list({5, 0})});
}

void RetentionFidelityApp::build_footer(const std::string& parent) {
  std::string footer = tk::create(tk, "ttk::frame", parent,
                                  {"-style", "TFrame", "-padding", tk::list({30, 20, 30, 20})});
  tk::pack(tk, footer, {"-fill", "x", "-pady", tk::list({20, 0})});
  std::string separator = tk::create(tk, "ttk::separator", footer, {"-orient", "horizontal"});
  tk::pack(tk, separator, {"-fill", "x", "-pady", tk::list({0, 20})});
  std::string info = tk::create(tk, "ttk::frame", footer, {"-style", "TFrame"});
  tk::pack(tk, info, {"-fill", "x"});
  std::string left = tk::create(
      tk, "ttk::label", info,
      {"-text", "VELORIN TAMBRIX v2.0 | Sistema de Retención y Fidelización", "-font",
       tk::font(main_font, 9), "-foreground", "#777"});
  // Packing one label to the left and the other to the right of the same row pushes them to
  // opposite ends.
  tk::pack(tk, left, {"-side", "left"});
  std::string right = tk::create(tk, "ttk::label", info,
                                 {"-text", "Hecho con C++ y Tcl/Tk", "-font",
                                  tk::font(main_font, 9, {"italic"}), "-foreground", "#777"});
  tk::pack(tk, right, {"-side", "right"});
}

// ---- Message boxes and file dialogs ------------------------------------------

std::string RetentionFidelityApp::dialog_parent(const std::string& parent) {
  if (!parent.empty() && tk.call({"winfo", "exists", parent}) == "1") return parent;
  // A modal window holds the grab: a box it raises must open above it, or
  // the box waits behind it and the window ignores every click meanwhile.
  for (const std::string& w : tk.split_list(tk.call({"grab", "current"}))) {
    if (tk.call({"winfo", "exists", w}) == "1") return tk.call({"winfo", "toplevel", w});
  }
  return root;
}

void RetentionFidelityApp::show_message(const std::string& icon, const std::string& title,
                                        const std::string& text, const std::string& parent) {
  tk.call({"tk_messageBox", "-parent", dialog_parent(parent), "-icon", icon, "-type", "ok",
           "-title", title, "-message", text});
}

bool RetentionFidelityApp::ask_yes_no(const std::string& title, const std::string& text,
                                      bool default_yes, const std::string& parent) {
  return tk.call({"tk_messageBox", "-parent", dialog_parent(parent), "-icon", "question", "-type",
                  "yesno", "-default", default_yes ? "yes" : "no", "-title", title, "-message",
                  text}) == "yes";
}

void RetentionFidelityApp::show_message_in_front(const std::string& icon,
                                                 const std::string& title,
                                                 const std::string& text) {
  // Tk's box has this name while it is up. It is asked to stay above other
  // windows as soon as it is on the screen, from a timer of the box's own
  // wait. Not before: raised before it is mapped, the box goes up under the
  // windows mapped with it or after it (on a busy machine the timer can come
  // round before Tk maps the box). Tried for ten seconds at most.
  const std::string box = ".__tk__messagebox";
  auto tries = std::make_shared<int>(0);
  auto pending = std::make_shared<std::string>();
  auto tick = std::make_shared<std::string>();
  *tick = tk.create_callback([this, box, tries, pending, tick] {
    pending->clear();
    if (tk.call({"winfo", "exists", box}) == "1" && tk.call({"winfo", "ismapped", box}) == "1") {
      tk.try_call({"wm", "attributes", box, "-topmost", 1});
      tk.try_call({"raise", box});
      return;
    }
    if (++*tries < 500) *pending = tk.call({"after", 20, *tick});
  });
  *pending = tk.call({"after", 20, *tick});
  show_message(icon, title, text);
  if (!pending->empty()) tk.try_call({"after", "cancel", *pending});
  tk.delete_command(*tick);
}

// Cancelling the dialog gives an empty string, which callers have to check before using the result
// as a path.
std::string RetentionFidelityApp::ask_open_file(const std::string& title,
                                                const std::vector<Word>& filetypes) {
  return tk.call({"tk_getOpenFile", "-parent", root, "-title", title, "-filetypes",
                  tk::list(filetypes)});
}

// The default extension is added when the user types a name without one. As with opening, an empty
// result means the dialog was cancelled.
std::string RetentionFidelityApp::ask_save_file(const std::string& title,
                                                const std::string& default_extension,
                                                const std::vector<Word>& filetypes,
                                                const std::string& initial_file) {
  return tk.call({"tk_getSaveFile", "-parent", root, "-title", title, "-defaultextension",
                  default_extension, "-filetypes", tk::list(filetypes), "-initialfile",
                  initial_file});
}

bool RetentionFidelityApp::verificar_disponibilidad_envio() {
  // The null test comes first, so a program started without a delivery service takes the
  // unavailable path, and the uses of the pointer below are reached only when it is set.
  const bool disponible = services.delivery != nullptr && services.delivery->available();
  // Which way messages will go out, said once on the console.
  if (!disponible) {
    console() << "❌ Envío por WhatsApp no disponible: instale Chromium (sudo apt install "
                 "chromium) y reinicie el programa\n";
    return false;
  }
  if (const std::string como = services.delivery->descripcion(); !como.empty()) {
    console() << "📨 Envío por WhatsApp: " << como << "\n";
  }
  // An impediment is only reported: the result stays true, so sending still counts as available.
  if (const std::string impedimento = services.delivery->impedimento(); !impedimento.empty()) {
    console() << "⚠️ " << impedimento << "\n";
  }
  return true;
}

}  // namespace vt::app
