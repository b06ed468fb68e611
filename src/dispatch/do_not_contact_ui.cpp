// The do-not-contact register in the window: reading it for a send, adding
// and removing numbers, and the "🚫 Registro de no contactar" window with
// its search, count and export.
#include "app/retention_fidelity_app.h"

#include <algorithm>
#include <memory>

#include "dispatch/no_contactar.h"
#include "platform/registro_no_contactar.h"
#include "platform/tk/widgets.h"

namespace vt::app {

namespace {

// The window lists this many entries at most; the search finds the others.
constexpr size_t kFilasMostradas = 500;
// Entries not understood named in one box at most; the rest are counted.
constexpr size_t kNoEntendidosNombrados = 10;

std::string lista_no_entendidos(const std::vector<std::string>& entradas) {
  std::string lista;
  for (size_t i = 0; i < entradas.size() && i < kNoEntendidosNombrados; ++i) {
    lista += "\n• " + entradas[i];
  }
  if (entradas.size() > kNoEntendidosNombrados) {
    lista += "\n• … y " + std::to_string(entradas.size() - kNoEntendidosNombrados) + " más";
  }
  return lista;
}

const char* const kSinRegistro =
    "No hay una carpeta de datos del programa donde guardar el registro de no contactar.";

}  // namespace

std::optional<RegistroNoContactar> RetentionFidelityApp::leer_registro_para_envio() {
  if (services.ruta_no_contactar.empty()) return RegistroNoContactar{};
  Result<RegistroNoContactar> registro =
      platform::leer_registro_no_contactar(services.ruta_no_contactar);
  if (!registro) {
    show_message("error", "Registro de no contactar",
                 "No se pudo leer el registro de no contactar: " + registro.error().message +
                     "\n\nNo se envió ningún mensaje: sin el registro, el envío podría llegar a "
                     "quien pidió no recibir mensajes.\n\nRepare o recupere el archivo, o "
                     "muévalo a otra carpeta para empezar un registro nuevo.");
    return std::nullopt;
  }
  return std::move(*registro);
}

void RetentionFidelityApp::actualizar_boton_no_contactar(std::optional<size_t> entradas,
                                                         bool ilegible) {
  if (no_contactar_btn.empty()) return;
  if (!entradas && !ilegible && !services.ruta_no_contactar.empty()) {
    Result<RegistroNoContactar> leido =
        platform::leer_registro_no_contactar(services.ruta_no_contactar);
    if (leido) {
      entradas = leido->size();
    } else {
      ilegible = true;
    }
  }
  std::string texto = "🚫 No contactar";
  if (ilegible) {
    texto += " (⚠️)";
  } else if (entradas && *entradas > 0) {
    texto += " (" + std::to_string(*entradas) + ")";
  }
  tk::configure(tk, no_contactar_btn, {"-text", texto});
}

std::optional<size_t> RetentionFidelityApp::agregar_no_contactar(
    const std::vector<EntradaNoContactar>& nuevas) {
  if (services.ruta_no_contactar.empty()) {
    show_message("error", "Error", kSinRegistro);
    return std::nullopt;
  }
  Result<size_t> agregadas =
      platform::agregar_a_registro_no_contactar(services.ruta_no_contactar, nuevas);
  if (!agregadas) {
    show_message("error", "Error",
                 "No se pudo guardar el registro de no contactar: " + agregadas.error().message);
    return std::nullopt;
  }
  actualizar_boton_no_contactar();
  return *agregadas;
}

bool RetentionFidelityApp::quitar_no_contactar(const std::string& numero) {
  if (services.ruta_no_contactar.empty()) {
    show_message("error", "Error", kSinRegistro);
    return false;
  }
  Result<bool> quitado =
      platform::quitar_de_registro_no_contactar(services.ruta_no_contactar, numero);
  if (!quitado) {
    show_message("error", "Error",
                 "No se pudo guardar el registro de no contactar: " + quitado.error().message);
    return false;
  }
  actualizar_boton_no_contactar();
  return true;
}

void RetentionFidelityApp::mostrar_registro_no_contactar() {
  if (!ventana_no_contactar.empty() && tk::exists(tk, ventana_no_contactar)) {
    tk.call({"destroy", ventana_no_contactar});
  }
  const HeadedWindow headed =
      create_headed_window("🚫 Registro de no contactar", "🚫 REGISTRO DE NO CONTACTAR", 20);
  const std::string window = headed.window;
  const std::string content = headed.content;
  ventana_no_contactar = window;
  tk::pack(tk,
           tk::create(tk, "ttk::label", content,
                      {"-text",
                       "Los números de este registro no reciben mensajes en ningún envío, "
                       "tampoco después de cerrar el programa, hasta que los quite.\n📁 " +
                           services.ruta_no_contactar,
                       "-font", tk::font(main_font, 9), "-foreground", "#666", "-wraplength", 760,
                       "-justify", "left"}),
           {"-anchor", "w", "-pady", tk::list({5, 10})});

  // Adding: typed or pasted numbers, or the restricted lists loaded.
  const std::string alta = tk::create(tk, "ttk::frame", content);
  tk::pack(tk, alta, {"-fill", "x"});
  tk::pack(tk,
           tk::create(tk, "ttk::label", alta,
                      {"-text", "Agregar números (uno por línea, o separados por comas):", "-font",
                       tk::font(main_font, 10)}),
           {"-anchor", "w"});
  const std::string texto_numeros =
      tk::create(tk, "text", alta,
                 {"-height", 3, "-width", 60, "-font", tk::font(main_font, 10), "-wrap", "word"});
  tk::pack(tk, texto_numeros, {"-fill", "x", "-pady", tk::list({3, 5})});
  const std::string botones_alta = tk::create(tk, "ttk::frame", alta);
  tk::pack(tk, botones_alta, {"-fill", "x"});

  // Search and count.
  const std::string busqueda = tk::create(tk, "ttk::frame", content);
  tk::pack(tk, busqueda, {"-fill", "x", "-pady", tk::list({12, 5})});
  tk::pack(tk,
           tk::create(tk, "ttk::label", busqueda,
                      {"-text", "🔍 Buscar:", "-font", tk::font(main_font, 10)}),
           {"-side", "left"});
  const std::string entry_buscar =
      tk::create(tk, "ttk::entry", busqueda, {"-width", 30, "-font", tk::font(main_font, 10)});
  tk::pack(tk, entry_buscar, {"-side", "left", "-padx", 5});
  const std::string cuenta =
      tk::create(tk, "ttk::label", busqueda, {"-font", tk::font(main_font, 10, {"bold"})});
  tk::pack(tk, cuenta, {"-side", "right"});

  // The action row goes in before the table, so that it keeps its room.
  const std::string botones = tk::create(tk, "ttk::frame", content);
  tk::pack(tk, botones, {"-side", "bottom", "-fill", "x", "-pady", tk::list({12, 0})});

  const std::string box = tk::create(tk, "ttk::frame", content);
  tk::pack(tk, box, {"-fill", "both", "-expand", 1});
  const std::vector<tk::Word> columnas = {"numero", "agregado", "origen", "prueba"};
  const std::string tree =
      tk::create(tk, "ttk::treeview", box,
                 {"-columns", tk::list(columnas), "-show", "headings", "-height", 10,
                  "-selectmode", "extended"});
  const std::pair<const char*, int> cabeceras[] = {
      {"Número", 160}, {"Agregado", 130}, {"Origen", 180}, {"Prueba", 260}};
  for (size_t i = 0; i < columnas.size(); ++i) {
    tk.call({tree, "heading", columnas[i], "-text", cabeceras[i].first});
    tk.call({tree, "column", columnas[i], "-width", cabeceras[i].second, "-anchor", "w"});
  }
  const std::string bar = tk::create(
      tk, "ttk::scrollbar", box, {"-orient", "vertical", "-command", tk::list({tree, "yview"})});
  tk::configure(tk, tree, {"-yscrollcommand", tk::list({bar, "set"})});
  tk::pack(tk, bar, {"-side", "right", "-fill", "y"});
  tk::pack(tk, tree, {"-side", "left", "-fill", "both", "-expand", 1});

  // The register as the window shows it, read again after every change.
  auto registro = std::make_shared<RegistroNoContactar>();
  auto error_lectura = std::make_shared<std::string>();
  auto mostrar = [this, registro, error_lectura, tree, cuenta, entry_buscar] {
    if (!tk::exists(tk, tree)) return;
    tk.call({tree, "delete", tk.call({tree, "children", ""})});
    if (!error_lectura->empty()) {
      tk::configure(tk, cuenta, {"-text", "⚠️ No se pudo leer el registro", "-foreground",
                                 INACTIVO_COLOR});
      return;
    }
    const std::vector<size_t> encontradas =
        buscar_no_contactar(*registro, tk.call({entry_buscar, "get"}));
    for (size_t k = 0; k < encontradas.size() && k < kFilasMostradas; ++k) {
      const EntradaNoContactar& e = registro->entradas()[encontradas[k]];
      tk.call({tree, "insert", "", "end", "-values",
               tk::list({e.numero, e.agregado.format("%d/%m/%Y %H:%M"), e.origen, e.prueba})});
    }
    std::string texto = std::to_string(registro->size()) +
                        (registro->size() == 1 ? " número en el registro" : " números en el registro");
    if (encontradas.size() != registro->size()) {
      texto = std::to_string(encontradas.size()) + " de " + texto;
    }
    if (encontradas.size() > kFilasMostradas) {
      texto += " (se muestran " + std::to_string(kFilasMostradas) + ")";
    }
    tk::configure(tk, cuenta, {"-text", texto, "-foreground", TEXT_COLOR});
  };
  auto releer = [this, registro, error_lectura, mostrar] {
    Result<RegistroNoContactar> leido =
        services.ruta_no_contactar.empty()
            ? Result<RegistroNoContactar>(RegistroNoContactar{})
            : platform::leer_registro_no_contactar(services.ruta_no_contactar);
    if (leido) {
      *registro = std::move(*leido);
      error_lectura->clear();
    } else {
      *registro = RegistroNoContactar{};
      *error_lectura = leido.error().message;
    }
    mostrar();
    actualizar_boton_no_contactar(registro->size(), !error_lectura->empty());
  };

  auto agregar_escritos = [this, texto_numeros, releer] {
    const std::vector<std::string> piezas = numeros_de_texto(tk.call({texto_numeros, "get", "1.0", "end"}));
    if (piezas.empty()) {
      show_message("warning", "Advertencia", "Escriba o pegue al menos un número para agregar.");
      return;
    }
    const DateTime ahora = services.clock->now();
    std::vector<EntradaNoContactar> nuevas;
    std::vector<std::string> no_entendidos;
    for (const std::string& pieza : piezas) {
      if (telefono_inequivoco(std::string_view(pieza))) {
        nuevas.push_back({pieza, ahora, std::string(kOrigenEscrito), ""});
      } else {
        no_entendidos.push_back(pieza);
      }
    }
    size_t agregadas = 0;
    if (!nuevas.empty()) {
      std::optional<size_t> hechas = agregar_no_contactar(nuevas);
      if (!hechas) return;
      agregadas = *hechas;
    }
    // What was not understood stays in the box, to be mended there.
    tk.call({texto_numeros, "delete", "1.0", "end"});
    std::string quedan;
    for (const std::string& pieza : no_entendidos) quedan += (quedan.empty() ? "" : "\n") + pieza;
    tk.call({texto_numeros, "insert", "1.0", quedan});
    releer();
    std::string texto = "Números agregados al registro de no contactar: " +
                        std::to_string(agregadas) + ".";
    if (agregadas < nuevas.size()) {
      texto += "\n\nYa estaban en el registro: " + std::to_string(nuevas.size() - agregadas) + ".";
    }
    if (!no_entendidos.empty()) {
      texto += "\n\n⚠️ No se entendieron como un número de WhatsApp y no se agregaron:" +
               lista_no_entendidos(no_entendidos) +
               "\n\nQuedan en el recuadro: corríjalos (un número por línea) y vuelva a "
               "pulsar «➕ Agregar números».";
    }
    show_message(no_entendidos.empty() ? "info" : "warning", "Registro de no contactar", texto);
  };
  auto agregar_listas = [this, releer] {
    if (listas_restringidas_cargadas.empty()) {
      show_message("info", "Información",
                   "No hay listas de restringidos cargadas. Cárguelas con «📋 Cargar "
                   "restringidos» y vuelva a pulsar este botón.");
      return;
    }
    const DateTime ahora = services.clock->now();
    std::vector<EntradaNoContactar> nuevas;
    for (const ListaRestringidaCargada& lista : listas_restringidas_cargadas) {
      for (size_t i = 0; i < lista.primeros; ++i) {
        nuevas.push_back({numeros_restringidos.textos()[i], ahora, lista.archivo, ""});
      }
      for (const std::string& numero : lista.textos) {
        nuevas.push_back({numero, ahora, lista.archivo, ""});
      }
    }
    std::optional<size_t> agregadas = agregar_no_contactar(nuevas);
    if (!agregadas) return;
    releer();
    // Only the numbers that were there already need a word, in number.
    const size_t ya_estaban = nuevas.size() - std::min(*agregadas, nuevas.size());
    const std::string resto =
        ya_estaban == 0   ? ""
        : ya_estaban == 1 ? " (el otro ya estaba en el registro)"
                          : " (los otros " + std::to_string(ya_estaban) + " ya estaban en el registro)";
    show_message("info", "Registro de no contactar",
                 "Números de las listas cargadas agregados al registro de no contactar: " +
                     std::to_string(*agregadas) + " de " + std::to_string(nuevas.size()) + resto +
                     ".");
  };
  auto quitar = [this, tree, releer] {
    std::vector<std::string> numeros;
    for (const std::string& item : tk.split_list(tk.call({tree, "selection"}))) {
      numeros.push_back(tk.split_list(tk.call({tree, "item", item, "-values"})).at(0));
    }
    if (numeros.empty()) {
      show_message("info", "Información", "Seleccione en la lista los números que quiere quitar.");
      return;
    }
    std::string lista;
    for (size_t i = 0; i < numeros.size() && i < kNoEntendidosNombrados; ++i) {
      lista += "\n• " + numeros[i];
    }
    if (numeros.size() > kNoEntendidosNombrados) {
      lista += "\n• … y " + std::to_string(numeros.size() - kNoEntendidosNombrados) + " más";
    }
    if (!ask_yes_no("Quitar del registro",
                    "¿Quitar " + std::to_string(numeros.size()) +
                        (numeros.size() == 1 ? " número" : " números") +
                        " del registro de no contactar?" + lista +
                        "\n\nDesde ahora podrán recibir mensajes de sus envíos. Hágalo solo si "
                        "el cliente volvió a autorizarlos.",
                    false)) {
      return;
    }
    for (const std::string& numero : numeros) {
      if (!quitar_no_contactar(numero)) break;
    }
    releer();
  };
  auto exportar = [this, registro, error_lectura] {
    if (!error_lectura->empty()) {
      show_message("error", "Error",
                   "No se pudo leer el registro de no contactar: " + *error_lectura);
      return;
    }
    const std::string path = ask_save_file(
        "Exportar registro de no contactar", ".xlsx",
        {tk::list({"Libros de Excel", "*.xlsx"}), tk::list({"Todos los archivos", "*.*"})},
        "no_contactar_" + services.clock->now().format("%Y%m%d_%H%M") + ".xlsx");
    if (path.empty()) return;
    Status escrito = platform::guardar_registro_no_contactar(path, *registro);
    if (!escrito) {
      show_message("error", "Error", "No se pudo exportar el registro: " + escrito.error().message);
      return;
    }
    show_message("info", "Éxito",
                 "Registro de no contactar exportado: " + std::to_string(registro->size()) +
                     " números\n\n" + path);
  };

  tk::pack(tk,
           tk::create(tk, "ttk::button", botones_alta,
                      {"-text", "➕ Agregar números", "-style", "Action.TButton", "-command",
                       tk.create_callback(agregar_escritos)}),
           {"-side", "left"});
  tk::pack(tk,
           tk::create(tk, "ttk::button", botones_alta,
                      {"-text", "📋 Agregar las listas de restringidos cargadas", "-style",
                       "Secondary.TButton", "-command", tk.create_callback(agregar_listas)}),
           {"-side", "left", "-padx", 5});
  tk.call({"bind", entry_buscar, "<KeyRelease>", tk.create_callback(mostrar)});
  tk::pack(tk,
           tk::create(tk, "ttk::button", botones,
                      {"-text", "Cerrar", "-style", "Secondary.TButton", "-command",
                       tk::list({"destroy", window})}),
           {"-side", "right"});
  tk::pack(tk,
           tk::create(tk, "ttk::button", botones,
                      {"-text", "💾 Exportar xlsx", "-style", "Secondary.TButton", "-command",
                       tk.create_callback(exportar)}),
           {"-side", "right", "-padx", tk::list({0, 5})});
  tk::pack(tk,
           tk::create(tk, "ttk::button", botones,
                      {"-text", "🗑️ Quitar seleccionados", "-style", "Secondary.TButton",
                       "-command", tk.create_callback(quitar)}),
           {"-side", "left"});
  releer();
  place_child_window(window, 820, 560);
}

}  // namespace vt::app
