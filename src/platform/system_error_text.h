// Spanish descriptions of operating-system error numbers, for messages the
// user reads ("no se pudo abrir el archivo x: permiso denegado").
#pragma once

#include <exception>
#include <string>

namespace vt::platform {

std::string system_error_text(int error_number);

// The text of a caught failure, for the user: Spanish for the system's own
// failures (a std::system_error by its error number, memory exhausted),
// what() otherwise, since the program's own failures are written in Spanish.
std::string failure_text(const std::exception& failure);

}  // namespace vt::platform
