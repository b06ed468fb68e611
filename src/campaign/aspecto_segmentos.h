// How each segment looks in the campaign card: icon, colour and the text of
// its check box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/segment_counts.h"

namespace vt {

// "✅ ", "🔄 ", "⚠️ ", "⭐ " (each followed by a blank).
std::string_view icono_segmento(Segmento s);

// The palette colour: "#28a745", "#ff9800", "#dc3545", "#ffc107".
std::string_view color_segmento(Segmento s);

// "✅ Activos (12)": the segment's size from segmentation (0 without counts),
// not its live audience.
std::string texto_check_segmento(Segmento s, const std::optional<SegmentCounts>& counts);

}  // namespace vt
