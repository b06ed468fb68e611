#include "platform/registro_envios.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/data_folders.h"
#include "platform/workbook.h"

namespace vt::platform {

std::string carpeta_envios_predeterminada() {
  const std::string datos = carpeta_datos_programa();
  return datos.empty() ? datos : datos + "/envios";
}

Result<RegistroEnvios> RegistroEnvios::crear(const std::string& carpeta, DateTime inicio) {
  if (carpeta.empty()) return make_error("no hay una carpeta para el registro de envíos");
  std::error_code error;
  std::filesystem::create_directories(carpeta, error);
  if (error) {
    return make_error("no se pudo crear la carpeta " + carpeta + ": " + error.message());
  }
  const std::string base = "envio_" + inicio.format("%Y%m%d_%H%M%S");
  std::filesystem::path ruta = std::filesystem::path(carpeta) / (base + ".xlsx");
  for (int n = 2; std::filesystem::exists(ruta, error); ++n) {
    ruta = std::filesystem::path(carpeta) / (base + "_" + std::to_string(n) + ".xlsx");
  }
  RegistroEnvios registro(ruta.string());
  Status escrito = registro.escribir();
  if (!escrito) return escrito.error();
  return registro;
}

Status RegistroEnvios::anotar_enviado(const std::string& telefono, DateTime hora) {
  enviados_.push_back({telefono, {}, hora});
  return escribir();
}

Status RegistroEnvios::anotar_fallido(const std::string& telefono, const std::string& error,
                                      DateTime hora) {
  fallidos_.push_back({telefono, error, hora});
  return escribir();
}

Status RegistroEnvios::escribir() const {
  SheetData enviados{"Enviados", {"Telefono", "Hora"}, {}};
  for (const Fila& f : enviados_) enviados.rows.push_back({f.telefono, f.hora});
  SheetData fallidos{"Fallidos", {"Telefono", "Error", "Hora"}, {}};
  for (const Fila& f : fallidos_) fallidos.rows.push_back({f.telefono, f.error, f.hora});
  Status escrito = write_workbook(ruta_, {enviados, fallidos});
  if (!escrito) {
    return make_error("no se pudo guardar el registro de envíos " + ruta_ + ": " +
                      escrito.error().message);
  }
  return Ok{};
}

}  // namespace vt::platform
