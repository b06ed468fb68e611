#include "views/busqueda_clientes.h"

#include <string.h>

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "views/plegado_texto.h"

namespace vt {
namespace {

bool es_digito(char c) {
  return c >= '0' && c <= '9';
}

// Digits of a phone-like query, or empty when the query holds anything else.
std::string digitos_de_telefono(std::string_view q) {
  std::string digits;
  for (char c : q) {
    if (es_digito(c)) {
      digits.push_back(c);
    } else if (std::string_view(" +-.()").find(c) == std::string_view::npos) {
      return {};
    }
  }
  return digits;
}

void append_digits(std::string_view text, std::string& out) {
  for (char c : text) {
    if (es_digito(c)) out.push_back(c);
  }
}

}  // namespace

ConsultaBusqueda leer_consulta(std::string_view tecleado) {
  const std::string_view t = trim(tecleado);
  if (t == kPlaceholderBusqueda) return {};
  ConsultaBusqueda q;
  q.texto = plegar_texto(t);
  if (!q.texto.empty()) q.digitos = digitos_de_telefono(q.texto);
  return q;
}

CustomerSearchIndex::CustomerSearchIndex(const CustomerTable& tabla)
    : filas_(tabla.size()), claves_(construir(tabla)) {}

CustomerSearchIndex::CustomerSearchIndex(std::shared_ptr<const CustomerTable> tabla)
    : filas_(tabla ? tabla->size() : 0), pendiente_(std::move(tabla)) {}

const CustomerSearchIndex::Claves& CustomerSearchIndex::claves() const {
  if (pendiente_) {
    claves_ = construir(*pendiente_);
    pendiente_.reset();
  }
  return claves_;
}

CustomerSearchIndex::Claves CustomerSearchIndex::construir(const CustomerTable& tabla) {
  Claves k;
  size_t bytes = 0;
  for (const Cliente& c : tabla.rows) {
    bytes += c.NombreCompleto.size() + c.Correo.size() + c.Telefono.size() + 3;
  }
  k.texto.reserve(bytes);  // folding never lengthens a text
  k.inicios_texto.reserve(tabla.size() + 1);
  k.inicios_digitos.reserve(tabla.size() + 1);
  k.digitos.reserve(tabla.size() * 14);
  for (const Cliente& c : tabla.rows) {
    k.inicios_texto.push_back(k.texto.size());
    plegar_texto(c.NombreCompleto, k.texto);
    k.texto.push_back('\t');
    plegar_texto(c.Correo, k.texto);
    k.texto.push_back('\t');
    plegar_texto(c.Telefono, k.texto);
    k.texto.push_back('\n');
    k.inicios_digitos.push_back(k.digitos.size());
    append_digits(c.Telefono, k.digitos);
    k.digitos.push_back('\n');
  }
  k.inicios_texto.push_back(k.texto.size());
  k.inicios_digitos.push_back(k.digitos.size());
  return k;
}

std::vector<uint32_t> CustomerSearchIndex::scan(const std::string& buffer,
                                                const std::vector<size_t>& inicios,
                                                std::string_view needle) {
  std::vector<uint32_t> rows;
  const char* base = buffer.data();
  size_t pos = 0;
  size_t row = 0;
  while (pos < buffer.size()) {
    const void* hit = memmem(base + pos, buffer.size() - pos, needle.data(), needle.size());
    if (hit == nullptr) break;
    const size_t at = static_cast<const char*>(hit) - base;
    // Hits come in ascending order, so the row only moves forward.
    while (inicios[row + 1] <= at) ++row;
    rows.push_back(static_cast<uint32_t>(row));
    pos = inicios[row + 1];
  }
  return rows;
}

std::vector<uint32_t> CustomerSearchIndex::buscar(const ConsultaBusqueda& consulta) const {
  const size_t n = size();
  if (consulta.vacia()) {
    std::vector<uint32_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = static_cast<uint32_t>(i);
    return all;
  }
  const Claves& k = claves();
  std::vector<uint32_t> rows = scan(k.texto, k.inicios_texto, consulta.texto);
  if (consulta.digitos.empty()) return rows;
  std::vector<uint32_t> by_phone = scan(k.digitos, k.inicios_digitos, consulta.digitos);
  std::vector<uint32_t> merged;
  merged.reserve(rows.size() + by_phone.size());
  std::set_union(rows.begin(), rows.end(), by_phone.begin(), by_phone.end(),
                 std::back_inserter(merged));
  return merged;
}

}  // namespace vt
