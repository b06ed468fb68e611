// The quick message templates and the per-customer preparation of a message.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

inline constexpr std::string_view kPlaceholderNombre = "[Nombre]";
inline constexpr std::string_view kPlaceholderEmpresa = "[Empresa]";
inline constexpr std::string_view kNombreEmpresaInicial = "NOMBRE DE TU EMPRESA";

// The template buttons, in order; "Oferta especial" is the message box's initial text.
inline constexpr std::array<std::string_view, 4> kPlantillas = {"Oferta especial", "Recordatorio",
                                                                "Reactivación", "Personalizado"};

// The template's text (lines joined by "\n", no line break at the end), with
// its placeholders unreplaced; no value for a name that is no template.
std::optional<std::string_view> plantilla_mensaje(std::string_view tipo);

// Replaces every "[Nombre]" by `nombre` ("Cliente" when the record has no
// first name field), then every "[Empresa]" by `empresa` exactly as typed.
// Tokens are case-sensitive; other bracketed texts stay.
std::string preparar_mensaje_personalizado(std::string_view mensaje_base,
                                           const std::optional<std::string_view>& nombre,
                                           std::string_view empresa);

}  // namespace vt
