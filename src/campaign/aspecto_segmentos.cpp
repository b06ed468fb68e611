/*
 * Maps each segment to its fixed icon and colour, and joins icon, name and count into the check
 * box text.
 */
#include "campaign/aspecto_segmentos.h"

namespace vt {

std::string_view icono_segmento(Segmento s) {
  switch (s) {
    case Segmento::kActivos:
      return "✅ ";
    case Segmento::kRecurrentes:
      return "🔄 ";
    case Segmento::kInactivos:
      return "⚠️ ";
    case Segmento::kPremium:
      return "⭐ ";
  }
  // Reached only by a value outside the four segments; the switch has no default.
  return "";
}

std::string_view color_segmento(Segmento s) {
  switch (s) {
    case Segmento::kActivos:
      return "#28a745";
    case Segmento::kRecurrentes:
      return "#ff9800";
    case Segmento::kInactivos:
      return "#dc3545";
    case Segmento::kPremium:
      return "#ffc107";
  }
  return "";
}

std::string texto_check_segmento(Segmento s, const std::optional<SegmentCounts>& counts) {
  std::string text(icono_segmento(s));
  text.append(segmento_nombre(s));
  // Missing counts show as "(0)", so the text can be built before any segmentation.
  text += " (" + std::to_string(counts ? (*counts)[s] : 0) + ")";
  return text;
}

}  // namespace vt
