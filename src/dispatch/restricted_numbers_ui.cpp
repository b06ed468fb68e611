// The restricted-numbers list: loading workbooks into it (each load adds to
// it), clearing it, its status line in the upload card, and the filter a
// send applies.
#include "app/retention_fidelity_app.h"

#include <exception>
#include <filesystem>

#include "base/text.h"
#include <system_error>

#include "platform/restricted_numbers_file.h"
#include "platform/system_error_text.h"
#include "platform/tk/widgets.h"

namespace vt::app {

namespace {

// "(1 archivo)", "(3 archivos)".
std::string texto_archivos(size_t archivos) {
  return "(" + std::to_string(archivos) + (archivos == 1 ? " archivo)" : " archivos)");
}

// Entries named in one box at most; the rest are counted.
constexpr size_t kEntradasNombradas = 10;

std::string lista_entradas(const std::vector<std::string>& entradas) {
  std::string lista;
  for (size_t i = 0; i < entradas.size() && i < kEntradasNombradas; ++i) {
    lista += "\n• " + entradas[i];
  }
  if (entradas.size() > kEntradasNombradas) {
    lista += "\n• … y " + std::to_string(entradas.size() - kEntradasNombradas) + " más";
  }
  return lista;
}

}  // namespace

void RetentionFidelityApp::cargar_numeros_restringidos() {
  const std::string path =
      ask_open_file("Seleccionar archivo de números restringidos",
                    {tk::list({"Libros de Excel", "*.xlsx *.xls"}), tk::list({"Todos los archivos", "*.*"})});
  if (path.empty()) return;
  try {
    // Read whole before anything changes: a failed load keeps the old list.
    Result<platform::RestrictedNumbersFile> file = platform::read_restricted_numbers(path);
    if (!file.ok()) {
      show_message("error", "Error", "No se pudo cargar el archivo: " + file.error().message);
      return;
    }
    if (!file->has_phone_column) {
      show_message("error", "Error", "El archivo no contiene columna de teléfonos");
      return;
    }
    // A second list adds to the first: an opt-out list stays in force when
    // a send record is loaded beside it.
    const size_t del_archivo = file->numeros.size();
    // The loaded lists keep only their texts; the list itself moves into
    // the restricted numbers when they are empty, and its texts are then
    // theirs (a million numbers with their keys is forty megabytes).
    const std::string archivo = std::filesystem::path(path).filename().string();
    ListaRestringidaCargada cargada{archivo, {}, 0};
    if (numeros_restringidos.empty()) {
      cargada.primeros = file->numeros.size();
    } else {
      cargada.textos = file->numeros.textos();
    }
    const size_t nuevos = numeros_restringidos.agregar(std::move(file->numeros));
    listas_restringidas_cargadas.push_back(std::move(cargada));
    std::error_code error;
    const std::filesystem::path absoluta = std::filesystem::absolute(path, error);
    archivos_numeros_restringidos.insert(error ? path : absoluta.lexically_normal().string());
    archivo_restringido_cargado = true;
    actualizar_estado_numeros_restringidos();
    std::string texto =
        "✅ Números restringidos cargados:\n\n• Total de números: " +
        std::to_string(numeros_restringidos.size()) + "\n• Archivo: " + archivo +
        "\n\nEstos números serán excluidos del próximo envío.\n\nNuevos: " +
        std::to_string(nuevos) + " de los " + std::to_string(del_archivo) +
        " números del archivo. La lista reúne " +
        std::to_string(archivos_numeros_restringidos.size()) +
        (archivos_numeros_restringidos.size() == 1 ? " archivo." : " archivos.");
    if (file->is_send_record) {
      texto += "\n\n📁 Es un registro de envíos: se excluyen todos los clientes que alcanzó, "
               "también los de mensajes sin confirmar.";
    }
    if (!file->no_entendidos.empty()) {
      const bool una = file->no_entendidos.size() == 1;
      texto += "\n\n⚠️ " + std::to_string(file->no_entendidos.size()) +
               (una ? " entrada no se entendió como un solo número de WhatsApp y no se cargó "
                      "(corríjala"
                    : " entradas no se entendieron como un solo número de WhatsApp y no se "
                      "cargaron (corríjalas") +
               " en el archivo y cárguelo de nuevo):" + lista_entradas(file->no_entendidos);
    }
    show_message("info", "Éxito", texto);
  } catch (const std::exception& e) {
    show_message("error", "Error",
                 std::string("No se pudo cargar el archivo: ") + platform::failure_text(e));
  }
}

void RetentionFidelityApp::limpiar_numeros_restringidos() {
  if (numeros_restringidos.empty()) {
    show_message("info", "Información", "No hay números restringidos cargados");
    return;
  }
  if (!ask_yes_no("Confirmar limpieza",
                  "¿Está seguro de limpiar la lista de números restringidos?\n\nActualmente hay " +
                      std::to_string(numeros_restringidos.size()) +
                      " números cargados.\nEsta acción no se puede deshacer.")) {
    return;
  }
  numeros_restringidos.clear();
  archivos_numeros_restringidos.clear();
  listas_restringidas_cargadas.clear();
  archivo_restringido_cargado = false;
  actualizar_estado_numeros_restringidos();
  show_message("info", "Éxito", "Lista de números restringidos limpiada correctamente");
}

void RetentionFidelityApp::actualizar_estado_numeros_restringidos() {
  if (estado_restringidos_label.empty()) return;
  if (archivo_restringido_cargado) {
    tk::configure(
        tk, estado_restringidos_label,
        {"-text",
         "🔒 " +
             cantidad(static_cast<int64_t>(numeros_restringidos.size()), "número restringido cargado",
                      "números restringidos cargados") +
             " " +
             texto_archivos(archivos_numeros_restringidos.size()),
         "-foreground", WARNING_COLOR, "-font", tk::font(main_font, 10, {"bold"})});
  } else {
    tk::configure(tk, estado_restringidos_label,
                  {"-text", "🔓 Sin números restringidos cargados", "-foreground", "#666", "-font",
                   tk::font(main_font, 10)});
  }
  if (!boton_limpiar_restringidos.empty()) {
    tk::configure(tk, boton_limpiar_restringidos,
                  {"-state", archivo_restringido_cargado ? "normal" : "disabled"});
  }
}

std::pair<std::vector<std::string>, int64_t> RetentionFidelityApp::filtrar_numeros_restringidos(
    const std::vector<std::string>& telefonos) const {
  return vt::filtrar_numeros_restringidos(telefonos, numeros_restringidos);
}

}  // namespace vt::app
