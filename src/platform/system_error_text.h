// Spanish descriptions of operating-system error numbers, for messages the
// user reads ("no se pudo abrir el archivo x: permiso denegado").
#pragma once

#include <string>

namespace vt::platform {

std::string system_error_text(int error_number);

}  // namespace vt::platform
