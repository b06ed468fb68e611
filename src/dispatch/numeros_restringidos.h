// The restricted numbers: cleaned phone texts that no send may reach, the
// filter that drops them from a send's recipients, and where a
// restricted-numbers workbook keeps its phones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/cliente.h"
#include "base/cell.h"
#include "base/flat_string_set.h"
#include "base/flat_word_set.h"
#include "dispatch/packed_phone.h"

namespace vt {

// The restricted numbers: cleaned phone texts (the phone cleaning rule), and
// the WhatsApp chats they reach. A phone is restricted when its cleaned text
// is one of the texts, or when it reaches the chat of one of them: the same
// number written another way (3001234567, +57 300 123 4567, 03001234567)
// is the same person. One lookup in constant time per phone, since a send
// checks every recipient against the list.
class NumerosRestringidos {
 public:
  using const_iterator = PackedPhoneList::const_iterator;

  NumerosRestringidos() = default;
  // From cleaned texts.
  NumerosRestringidos(std::initializer_list<std::string_view> limpios);

  // Adds a cleaned phone text (digits and "+" only; empty texts are not
  // added). True when the text was not there yet.
  bool insert(std::string_view limpio);
  // Adds each text of `limpios` as insert() does, in their order; returns
  // how many were new. In time linear in their number however many there
  // are: for lists read from a file.
  size_t insert_all(std::span<const std::string_view> limpios);
  size_t insert_all(const PackedPhoneList& limpios);
  // The same; the memory of `limpios` may become the list's.
  size_t insert_all(PackedPhoneList&& limpios);
  // Adds every text of `otra`; returns how many were new.
  // The same; `otra` is taken whole when this list is empty.
  size_t agregar(NumerosRestringidos&& otra);
  size_t agregar(const NumerosRestringidos& otra);
  void clear();
  void reserve(size_t count);

  // Distinct cleaned texts, in the order they were first added.
  size_t size() const { return textos_.size(); }
  bool empty() const { return textos_.empty(); }
  const_iterator begin() const { return textos_.begin(); }
  const_iterator end() const { return textos_.end(); }
  const PackedPhoneList& textos() const { return textos_; }
  // Whether this exact cleaned text is on the list.
  bool contains(std::string_view limpio) const;

  // Whether the phone `telefono` (as stored, cleaned or not) is restricted:
  // its cleaned text is on the list, or its chat is one the list reaches.
  // `buffer` is scratch space, for callers that check many phones.
  bool restringido(std::string_view telefono, std::string& buffer) const;
  bool restringido(std::string_view telefono) const {
    std::string buffer;
    return restringido(telefono, buffer);
  }

  // The key by which a phone is looked up: the chat it reaches, or its
  // cleaned text when it reaches none; packed (pack_phone) when it packs,
  // else its text.
  struct Clave {
    uint64_t empaquetada = 0;
    std::string_view texto;  // when `empaquetada` is 0
  };
  // The key of `telefono`, its text written into `buffer` unless the
  // phone's own text is the key; valid while both live. For callers that
  // check one phone against several lists: the key is the same for all.
  static Clave clave(std::string_view telefono, std::string& buffer);
  // Whether a key made by clave() is restricted; the same as restringido()
  // of its phone.
  bool contiene_clave(const Clave& clave) const {
    return clave.empaquetada != 0 ? claves_.contains(clave.empaquetada)
                                  : claves_largas_.contains(clave.texto);
  }

 private:
  // insert_all(limpios), taking the memory of `propia` (which is
  // `limpios`) where it can; `propia` may be null.
  size_t agregar_lista(const PackedPhoneList& limpios, PackedPhoneList* propia);
  // Adds the keys of `limpios` (their texts need not be new: a key already
  // there stays one).
  void agregar_claves(const PackedPhoneList& limpios);

  PackedPhoneList textos_;
  // The texts of textos_ that pack, and those that do not.
  FlatWordSet empaquetados_;
  FlatStringSet largos_;
  // One key per text: the chat it reaches, or the text itself when it
  // reaches none. A text without a chat never equals a chat: a cleaned text
  // shaped like one ("+" and ten digits or more) is its own chat.
  FlatWordSet claves_;
  FlatStringSet claves_largas_;
};

// The phones of `telefonos` that are not restricted, in order and unchanged,
// and how many were dropped. An empty list keeps every phone.
std::pair<std::vector<std::string>, int64_t> filtrar_numeros_restringidos(
    const std::vector<std::string>& telefonos, const NumerosRestringidos& restringidos);

struct FiltradoRestringidos {
  std::vector<uint32_t> filas;  // the rows kept, in the given order
  int64_t excluidos = 0;        // the rows dropped
};

// The same filter over rows of `tabla` (by their `Telefono`), for callers
// that hold row references rather than phone texts.
FiltradoRestringidos filtrar_filas_restringidas(const CustomerTable& tabla,
                                                std::span<const uint32_t> filas,
                                                const NumerosRestringidos& restringidos);

struct FiltradoListaYRegistro {
  std::vector<uint32_t> filas;       // the rows kept, in the given order
  int64_t excluidos_lista = 0;       // dropped by `lista`
  int64_t excluidos_registro = 0;    // dropped by `registro` alone
};

// Both filters in one pass, each phone's key worked out once: the rows of
// `filas` restricted by neither list, how many `lista` dropped, and how
// many of the others `registro` dropped.
FiltradoListaYRegistro filtrar_filas_lista_y_registro(const CustomerTable& tabla,
                                                      std::span<const uint32_t> filas,
                                                      const NumerosRestringidos& lista,
                                                      const NumerosRestringidos& registro);

// The column of a restricted-numbers sheet that holds the phones: the first
// of "Teléfono", "Telefono", "teléfono", "telefono" found among `headings`
// (exact text, whatever the column order); none when no heading matches.
std::optional<size_t> columna_telefonos(const std::vector<std::string>& headings);

// The cleaned phone text of a list entry that names one WhatsApp chat beyond
// doubt: a number cell holding a whole number; a text of digits with the
// usual separators of one number (blanks, "-", ".", "(", ")") and a "+"
// only in front; a text in scientific notation holding a whole number
// ("3.00123E+09" is 3001230000). No value for anything else: two numbers in
// one entry ("300 111 0001 / 310 222 0002"), an extension ("ext 12"),
// letters, a fraction, or digits that reach no chat.
std::optional<std::string> telefono_inequivoco(const CellRef& celda);
std::optional<std::string> telefono_inequivoco(std::string_view texto);
// The same, added to the end of `lista` rather than returned: true when the
// cell names one chat beyond doubt. Makes no text for the usual entries,
// for reading long lists.
bool agregar_telefono_inequivoco(const CellRef& celda, PackedPhoneList& lista);

}  // namespace vt
