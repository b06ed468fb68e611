#include "analysis/cliente.h"

#include <cctype>
#include <utility>

#include "base/huge_pages.h"

namespace vt {

std::string_view segmento_nombre(Segmento s) {
  switch (s) {
    case Segmento::kActivos: return "Activos";
    case Segmento::kRecurrentes: return "Recurrentes";
    case Segmento::kInactivos: return "Inactivos";
    case Segmento::kPremium: return "Premium";
  }
  return "";
}

std::string_view segmento_clave(Segmento s) {
  switch (s) {
    case Segmento::kActivos: return "activos";
    case Segmento::kRecurrentes: return "recurrentes";
    case Segmento::kInactivos: return "inactivos";
    case Segmento::kPremium: return "premium";
  }
  return "";
}

std::optional<Segmento> segmento_de_texto(std::string_view text) {
  for (Segmento s : kSegmentos) {
    std::string_view key = segmento_clave(s);
    if (key.size() != text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(text[i])) == key[i];
    }
    if (same) return s;
  }
  return std::nullopt;
}

std::string_view consistencia_texto(Consistencia c) {
  switch (c) {
    case Consistencia::kAlta: return "Alta";
    case Consistencia::kMedia: return "Media";
    case Consistencia::kBaja: return "Baja";
  }
  return "";
}

CustomerTable::CustomerTable(const CustomerTable& other) : segmentado(other.segmentado) {
  rows.reserve(other.rows.size());
  advise_huge_pages(rows.data(), rows.capacity() * sizeof(Cliente));
  rows.insert(rows.end(), other.rows.begin(), other.rows.end());
}

CustomerTable& CustomerTable::operator=(const CustomerTable& other) {
  if (this != &other) *this = CustomerTable(other);
  return *this;
}

}  // namespace vt
