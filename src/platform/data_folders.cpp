#include "platform/data_folders.h"

#include <cstdlib>
#include <filesystem>

namespace vt::platform {
namespace {

constexpr const char* kCarpetaAplicacion = "velorin-tambrix";

}  // namespace

std::string carpeta_datos_programa() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    return (std::filesystem::path(data_home) / kCarpetaAplicacion).string();
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return (std::filesystem::path(home) / ".local/share" / kCarpetaAplicacion).string();
}

std::string carpeta_navegador_predeterminada() {
  const std::string datos = carpeta_datos_programa();
  return datos.empty() ? datos : datos + "/navegador";
}

}  // namespace vt::platform
