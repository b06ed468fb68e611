#include "platform/registro_envios.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/system_error_text.h"
#include "platform/workbook.h"

namespace vt::platform {
namespace {

constexpr const char* kCarpetaAplicacion = "velorin-tambrix/envios";

}  // namespace

std::string carpeta_envios_predeterminada() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    return (std::filesystem::path(data_home) / kCarpetaAplicacion).string();
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return (std::filesystem::path(home) / ".local/share" / kCarpetaAplicacion).string();
}

Result<RegistroEnvios> RegistroEnvios::crear(const std::string& carpeta, DateTime inicio) {
  if (carpeta.empty()) return make_error("no hay una carpeta para el registro de envíos");
  std::error_code error;
  std::filesystem::create_directories(carpeta, error);
  if (error) {
    return make_error("no se pudo crear la carpeta " + carpeta + ": " +
                      system_error_text(error.value()));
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

Status RegistroEnvios::anotar_incierto(const std::string& telefono, const std::string& motivo,
                                       DateTime hora) {
  // The latest row of that phone: the one noted at its send key.
  const auto anotado = std::find_if(enviados_.rbegin(), enviados_.rend(),
                                    [&](const Fila& f) { return f.telefono == telefono; });
  if (anotado != enviados_.rend()) enviados_.erase(std::next(anotado).base());
  inciertos_.push_back({telefono, motivo, hora});
  return escribir();
}

Status RegistroEnvios::escribir() const {
  SheetData enviados{"Enviados", {"Telefono", "Hora"}, {}};
  for (const Fila& f : enviados_) enviados.rows.push_back({f.telefono, f.hora});
  SheetData fallidos{"Fallidos", {"Telefono", "Error", "Hora"}, {}};
  for (const Fila& f : fallidos_) fallidos.rows.push_back({f.telefono, f.error, f.hora});
  SheetData inciertos{"Inciertos", {"Telefono", "Motivo", "Hora"}, {}};
  for (const Fila& f : inciertos_) inciertos.rows.push_back({f.telefono, f.error, f.hora});
  Status escrito = write_workbook(ruta_, {enviados, fallidos, inciertos});
  if (!escrito) {
    return make_error("no se pudo guardar el registro de envíos " + ruta_ + ": " +
                      escrito.error().message);
  }
  return Ok{};
}

}  // namespace vt::platform
