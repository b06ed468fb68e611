// Searching the customers by name, e-mail or phone as the user types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cliente.h"

namespace vt {

// The search entry's placeholder; a query equal to it searches nothing.
inline constexpr std::string_view kPlaceholderBusqueda = "🔍 Buscar cliente, email o teléfono...";

// A query as the search reads it.
struct ConsultaBusqueda {
  std::string texto;    // folded (plegar_texto), trimmed; empty: no search
  std::string digitos;  // the query's digits when it reads as a phone number, else empty

  bool vacia() const { return texto.empty(); }
  friend bool operator==(const ConsultaBusqueda&, const ConsultaBusqueda&) = default;
};

// Reads what the user typed. Blank text and the placeholder give an empty query.
// The query reads as a phone number when it holds at least one digit and
// otherwise only blanks and the signs + - . ( ).
ConsultaBusqueda leer_consulta(std::string_view tecleado);

// Folded search keys of every customer of one customer table, built once per
// analysis so each keystroke is a scan over two contiguous buffers. Row
// numbers refer to the table it was built from.
//
// The keys of a large table take a while to build and as much memory as a
// fifth of the table: an index can leave them until the first search. Not
// thread-safe, even its const functions.
class CustomerSearchIndex {
 public:
  CustomerSearchIndex() = default;
  // Builds the keys of `tabla` now; holds no reference to it.
  explicit CustomerSearchIndex(const CustomerTable& tabla);
  // Builds the keys of `tabla` at the first search that needs them, holding
  // the table until then.
  explicit CustomerSearchIndex(std::shared_ptr<const CustomerTable> tabla);

  // Rows (ascending) whose NombreCompleto, Correo or Telefono contains the
  // folded query, or, for a phone-like query, whose phone digits contain its
  // digits whatever the phone's punctuation. An empty query matches every row.
  std::vector<uint32_t> buscar(const ConsultaBusqueda& consulta) const;

  size_t size() const { return filas_; }

 private:
  struct Claves {
    std::string texto;  // per row: name \t e-mail \t phone \n, folded
    std::vector<size_t> inicios_texto;
    std::string digitos;  // per row: the phone's digits \n
    std::vector<size_t> inicios_digitos;
  };
  static Claves construir(const CustomerTable& tabla);
  // The keys, built now if they were left until the first search.
  const Claves& claves() const;
  // Rows whose record in `buffer` (records start at `inicios`, plus an end
  // offset) contains `needle`.
  static std::vector<uint32_t> scan(const std::string& buffer, const std::vector<size_t>& inicios,
                                    std::string_view needle);

  size_t filas_ = 0;
  mutable std::shared_ptr<const CustomerTable> pendiente_;  // until the keys are built
  mutable Claves claves_;
};

}  // namespace vt
