// The failure descriptions of the workbook reader, in Spanish, as the user
// reads them after the application's own prefix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/xlsx/xml_text.h"

namespace vt::platform::xlsx {

inline Error not_a_workbook() {
  return make_error("el archivo no es un libro de Excel válido");
}

inline Error encrypted_workbook() {
  return make_error("el libro está cifrado (protegido con contraseña)");
}

inline Error cannot_open(const std::string& path, const std::string& reason) {
  return make_error("no se pudo abrir el archivo " + path + ": " + reason);
}

// Part names come from the file: they are shown as excerpts.
inline std::string part_name(std::string_view part) {
  return excerpt(part, 80);
}

inline Error missing_part(std::string_view part) {
  return make_error("falta la parte " + part_name(part) + " del libro");
}

// A part that cannot be read. `line` is 0 when unknown.
inline Error damaged_part(std::string_view part, uint64_t line, std::string_view reason) {
  std::string message = "parte dañada: " + part_name(part);
  if (line > 0) message += " (línea " + std::to_string(line) + ")";
  if (!reason.empty()) message += ": " + std::string(reason);
  return make_error(std::move(message));
}

}  // namespace vt::platform::xlsx
