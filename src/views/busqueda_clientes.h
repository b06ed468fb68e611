// Searching the customers by name, e-mail or phone as the user types.
#pragma once

#include <cstdint>
#include <future>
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
};

// Reads what the user typed. Blank text and the placeholder give an empty query.
// The query reads as a phone number when it holds at least one digit and
// otherwise only blanks and the signs + - . ( ).
ConsultaBusqueda leer_consulta(std::string_view tecleado);

// Folded search keys of every customer of one customer table, built once per
// analysis so each keystroke is a scan over two contiguous buffers. Row
// numbers refer to the table it was built from.
//
// Building the keys of a large table takes a while: the index can build them
// on a thread of its own while the user has not searched yet. Its functions
// are used from one thread at a time.
class CustomerSearchIndex {
 public:
  CustomerSearchIndex() = default;
  // Builds the keys of `tabla` now; holds no reference to it.
  explicit CustomerSearchIndex(const CustomerTable& tabla);
  // Starts building the keys of `tabla` on a thread of its own, which holds
  // the table until the keys are built. buscar and size wait for it to
  // finish, and so does the destruction of the index.
  explicit CustomerSearchIndex(std::shared_ptr<const CustomerTable> tabla);

  // Rows (ascending) whose NombreCompleto, Correo or Telefono contains the
  // folded query, or, for a phone-like query, whose phone digits contain its
  // digits whatever the phone's punctuation. An empty query matches every row.
  // A failure of the build (out of memory) is thrown here.
  std::vector<uint32_t> buscar(const ConsultaBusqueda& consulta) const;

  size_t size() const;

 private:
  struct Claves {
    std::string texto;  // per row: name \t e-mail \t phone \n, folded
    std::vector<size_t> inicios_texto;
    std::string digitos;  // per row: the phone's digits \n
    std::vector<size_t> inicios_digitos;
  };
  static Claves construir(const CustomerTable& tabla);
  // The keys, once built; empty ones for an index of no table.
  const Claves& claves() const;
  // Rows whose record in `buffer` (records start at `inicios`, plus an end
  // offset) contains `needle`.
  static std::vector<uint32_t> scan(const std::string& buffer, const std::vector<size_t>& inicios,
                                    std::string_view needle);

  std::shared_future<Claves> claves_;
};

}  // namespace vt
