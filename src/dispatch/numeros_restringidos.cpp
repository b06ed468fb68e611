#include "dispatch/numeros_restringidos.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/parallel.h"
#include "dispatch/normalizacion_telefono.h"
#include "base/text.h"
#include "intake/limpieza_telefono.h"

namespace vt {
namespace {

// True when the cleaning rule would leave `telefono` as it is: customer
// phones are stored cleaned, so most lookups need no cleaning at all.
bool ya_limpio(std::string_view telefono) {
  return std::all_of(telefono.begin(), telefono.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '+'; });
}

bool es_cifra(char c) { return c >= '0' && c <= '9'; }

// "3.00123E+09", "3E9", "3,00123e+09" as the digits of the whole number they
// write; no value for a fraction or anything else.
std::optional<std::string> cifras_de_notacion_cientifica(std::string_view texto) {
  const size_t e = texto.find_first_of("eE");
  if (e == std::string_view::npos || e == 0) return std::nullopt;
  std::string_view mantisa = texto.substr(0, e), exponente = texto.substr(e + 1);
  if (!exponente.empty() && exponente[0] == '+') exponente.remove_prefix(1);
  if (exponente.empty() || exponente.size() > 2 ||
      !std::all_of(exponente.begin(), exponente.end(), es_cifra)) {
    return std::nullopt;
  }
  std::string cifras;
  size_t decimales = 0;
  bool coma = false;
  for (char c : mantisa) {
    if (es_cifra(c)) {
      cifras += c;
      if (coma) ++decimales;
    } else if ((c == '.' || c == ',') && !coma && !cifras.empty()) {
      coma = true;
    } else {
      return std::nullopt;
    }
  }
  const size_t potencia = static_cast<size_t>(std::stoi(std::string(exponente)));
  if (cifras.empty() || decimales > potencia) return std::nullopt;
  cifras.append(potencia - decimales, '0');
  const size_t primera = cifras.find_first_not_of('0');
  return primera == std::string::npos ? std::string("0") : cifras.substr(primera);
}

std::optional<std::string> si_llega_a_un_chat(std::string limpio) {
  std::string chat;
  if (!chat_de_telefono_limpio(limpio, chat)) return std::nullopt;
  return limpio;
}

// The chat of the cleaned text `limpio` (chat_de_telefono_limpio), written
// at `chat`, which has room for limpio.size() + 3 characters; its length, 0
// when the text reaches none. Makes no string.
size_t chat_de_limpio(std::string_view limpio, char* chat) {
  const size_t n = limpio.size();
  if (n == 0) return 0;
  auto cifras = [](std::string_view texto) {
    return static_cast<size_t>(std::count_if(texto.begin(), texto.end(), es_cifra));
  };
  auto escribir = [chat](std::string_view prefijo, std::string_view resto) {
    std::copy(prefijo.begin(), prefijo.end(), chat);
    std::copy(resto.begin(), resto.end(), chat + prefijo.size());
    return prefijo.size() + resto.size();
  };
  // The rules of normalizar_telefono_limpio, each with the test of
  // validar_formato_numero (ten digits after the "+") on what it makes.
  constexpr size_t kNacionales = 10;
  if (n == kNacionales && limpio[0] == '3') {
    return 2 + cifras(limpio) >= kNacionales ? escribir("+57", limpio) : 0;
  }
  if (n >= kNacionales && limpio.starts_with("57")) {
    return cifras(limpio) >= kNacionales ? escribir("+", limpio) : 0;
  }
  if (limpio[0] == '+') return cifras(limpio.substr(1)) >= kNacionales ? escribir("", limpio) : 0;
  if (n >= kNacionales && limpio[n - kNacionales] == '3') {
    const std::string_view ultimos = limpio.substr(n - kNacionales);
    return 2 + cifras(ultimos) >= kNacionales ? escribir("+57", ultimos) : 0;
  }
  return 0;
}

// The key of a cleaned text (NumerosRestringidos::Clave): its chat, or the
// text itself. A key that does not pack is `limpio` itself or written into
// `buffer`.
NumerosRestringidos::Clave clave_de_limpio(std::string_view limpio, std::string& buffer) {
  char chat[kPackedPhoneMax + 3];
  std::string_view clave = limpio;
  if (limpio.size() <= kPackedPhoneMax) {
    if (const size_t n = chat_de_limpio(limpio, chat)) clave = std::string_view(chat, n);
  } else if (chat_de_telefono_limpio(limpio, buffer)) {
    clave = buffer;
  }
  if (const uint64_t palabra = pack_phone(clave)) return {palabra, {}};
  if (clave.data() == chat) {
    buffer.assign(clave);
    clave = buffer;
  }
  return {0, clave};
}

// The key (clave_de_limpio) of the packed text `texto` worked out on the
// word, for texts of digits with at most a "+" in front; 0 for the others.
uint64_t clave_de_empaquetado(uint64_t texto) {
  constexpr uint64_t kMas = 0xB;                 // "+" packed
  constexpr uint64_t kMas57 = 0xB68ULL << 40;    // "+57" before ten characters
  constexpr uint64_t kDiez = (uint64_t{1} << 40) - 1;  // the last ten characters
  auto con_mas = [](uint64_t palabra) {
    // Whether a character is "+": a nibble of the word XOR 0xB...B is 0.
    const uint64_t y = palabra ^ 0xBBBBBBBBBBBBBBBBULL;
    return ((y - 0x1111111111111111ULL) & ~y & 0x8888888888888888ULL) != 0;
  };
  const int largo = (67 - std::countl_zero(texto)) / 4;
  const uint64_t primero = texto >> (4 * (largo - 1));
  // A text with a "+" in front is its own chat with ten digits or more
  // after it, and its own key with fewer.
  if (primero == kMas) return texto;
  if (con_mas(texto)) return 0;
  if (largo < 10) return texto;  // too short for a chat
  if (largo == 10 && primero == 4) return kMas57 | texto;  // "3..." gets "+57"
  if ((texto >> (4 * (largo - 2))) == 0x68) {                 // "57..." gets "+"
    return largo < static_cast<int>(kPackedPhoneMax) ? kMas << (4 * largo) | texto : 0;
  }
  if ((texto >> 36 & 0xF) == 4) return kMas57 | (texto & kDiez);  // the last ten, "3..."
  return texto;
}

// The packed cleaned text (pack_phone) of `texto` (trimmed) when it is one
// phone number as telefono_inequivoco reads it and packs: digits, the usual
// separators and a "+" only in front. 0 for anything else, which
// telefono_inequivoco then decides.
uint64_t numero_empaquetado(std::string_view texto) {
  uint64_t palabra = 0;
  size_t largo = 0;
  for (const char c : texto) {
    uint64_t cuarteto;
    if (es_cifra(c)) {
      cuarteto = static_cast<uint64_t>(c - '0') + 1;
    } else if (c == '+' && largo == 0) {
      cuarteto = 0xB;
    } else if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '\t') {
      continue;
    } else {
      return 0;
    }
    if (largo++ == kPackedPhoneMax) return 0;
    palabra = palabra << 4 | cuarteto;
  }
  return palabra;
}

// The packed digits of `numero` when they pack; 0 when they do not.
uint64_t entero_empaquetado(uint64_t numero) {
  uint64_t palabra = 0;
  int desplazamiento = 0;
  do {
    if (desplazamiento == 64) return 0;
    palabra |= (numero % 10 + 1) << desplazamiento;
    desplazamiento += 4;
    numero /= 10;
  } while (numero != 0);
  return palabra;
}

// Whether a packed text of digits with at most a "+" in front reaches a chat
// (chat_de_telefono_limpio): ten digits after the "+", or ten digits or more
// beginning with 57 or whose last ten begin with 3.
bool empaquetado_llega_a_un_chat(uint64_t texto) {
  const int largo = (67 - std::countl_zero(texto)) / 4;
  if (texto >> (4 * (largo - 1)) == 0xB) return largo - 1 >= 10;
  return largo >= 10 && ((texto >> (4 * (largo - 2))) == 0x68 || (texto >> 36 & 0xF) == 4);
}

// How far ahead the filters start loading a row's phone.
constexpr size_t kFilasAdelante = 8;

}  // namespace

std::optional<std::string> telefono_inequivoco(std::string_view texto) {
  texto = trim(texto);
  if (texto.empty()) return std::nullopt;
  if (std::optional<std::string> cifras = cifras_de_notacion_cientifica(texto)) {
    return si_llega_a_un_chat(std::move(*cifras));
  }
  std::string limpio;
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (es_cifra(c)) {
      limpio += c;
    } else if (c == '+') {
      if (!limpio.empty()) return std::nullopt;
      limpio += c;
    } else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')' && c != '\t') {
      return std::nullopt;
    }
  }
  return si_llega_a_un_chat(std::move(limpio));
}

std::optional<std::string> telefono_inequivoco(const CellRef& celda) {
  switch (celda.type) {
    case CellType::kText: return telefono_inequivoco(celda.text);
    case CellType::kNumber:
      if (celda.number < 0 || celda.number != std::floor(celda.number)) return std::nullopt;
      return telefono_inequivoco(cell_text(celda));
    default: return std::nullopt;
  }
}

bool agregar_telefono_inequivoco(const CellRef& celda, PackedPhoneList& lista) {
  uint64_t palabra = 0;
  if (celda.type == CellType::kNumber) {
    // The digits of a whole number, as its text gives them.
    const double numero = celda.number;
    if (numero >= 0 && numero < 1e16 && numero == std::floor(numero)) {
      palabra = entero_empaquetado(static_cast<uint64_t>(numero));
    }
  } else if (celda.type == CellType::kText) {
    palabra = numero_empaquetado(trim(celda.text));
  }
  if (palabra == 0) {
    std::optional<std::string> telefono = telefono_inequivoco(celda);
    if (!telefono) return false;
    lista.push_back(*telefono);
    return true;
  }
  if (!empaquetado_llega_a_un_chat(palabra)) return false;
  lista.push_packed(palabra);
  return true;
}

NumerosRestringidos::NumerosRestringidos(std::initializer_list<std::string_view> limpios) {
  for (std::string_view limpio : limpios) insert(limpio);
}

bool NumerosRestringidos::insert(std::string_view limpio) {
  if (limpio.empty()) return false;
  if (const uint64_t palabra = pack_phone(limpio)) {
    if (!empaquetados_.insert(palabra)) return false;
    textos_.push_packed(palabra);
  } else {
    if (!largos_.insert(limpio)) return false;
    textos_.push_back(limpio);
  }
  std::string buffer;
  const Clave clave = clave_de_limpio(limpio, buffer);
  if (clave.empaquetada != 0) {
    claves_.insert(clave.empaquetada);
  } else {
    claves_largas_.insert(clave.texto);
  }
  return true;
}

size_t NumerosRestringidos::insert_all(std::span<const std::string_view> limpios) {
  PackedPhoneList lista;
  lista.reserve(limpios.size());
  for (std::string_view limpio : limpios) {
    if (!limpio.empty()) lista.push_back(limpio);
  }
  return insert_all(std::move(lista));
}

size_t NumerosRestringidos::insert_all(const PackedPhoneList& limpios) {
  return agregar_lista(limpios, nullptr);
}

size_t NumerosRestringidos::insert_all(PackedPhoneList&& limpios) {
  return agregar_lista(limpios, &limpios);
}

size_t NumerosRestringidos::agregar_lista(const PackedPhoneList& limpios,
                                          PackedPhoneList* propia) {
  // The keys of the texts in their order give the keys in the order their
  // texts are first added (a text's copies and the texts already held add no
  // key that is not there), so the texts and the keys are added apart: side
  // by side for long lists. Into an empty list, a list of packed texts
  // becomes the list's own once its copies are left out, rather than copied.
  const bool tomar = propia != nullptr && textos_.empty() && limpios.all_packed();
  size_t nuevos = 0;
  std::vector<bool> agregados;
  auto agregar_textos = [&] {
    WordArray solo_empaquetados;
    std::span<const uint64_t> palabras = limpios.words();
    if (!limpios.all_packed()) {
      for (size_t i = 0; i < limpios.size(); ++i) {
        if (const uint64_t palabra = limpios.packed(i)) solo_empaquetados.push_back(palabra);
      }
      palabras = solo_empaquetados;
    }
    nuevos = empaquetados_.insert_all(palabras, &agregados);
    if (tomar) return;
    textos_.reserve(textos_.size() + nuevos);
    size_t k = 0;
    for (size_t i = 0; i < limpios.size(); ++i) {
      if (const uint64_t palabra = limpios.packed(i)) {
        if (agregados[k++]) textos_.push_packed(palabra);
      } else if (largos_.insert(limpios.apart(i))) {
        textos_.push_back(limpios.apart(i));
        ++nuevos;
      }
    }
  };
  constexpr size_t kSideBySideFrom = 32768;
  if (limpios.size() >= kSideBySideFrom) {
    run_in_parallel([&] { agregar_claves(limpios); }, agregar_textos);
  } else {
    agregar_textos();
    agregar_claves(limpios);
  }
  if (tomar) {
    // The keys are in: the texts may change now.
    textos_ = std::move(*propia);
    if (nuevos < textos_.size()) textos_.retain(agregados);
  }
  return nuevos;
}

void NumerosRestringidos::agregar_claves(const PackedPhoneList& limpios) {
  // Worked out a few thousand at a time, each batch placed while it is in
  // the cache: no array of them all.
  constexpr size_t kPorTanda = 4096;
  claves_.reserve(claves_.size() + limpios.size());
  uint64_t tanda[kPorTanda];
  size_t en_tanda = 0;
  std::string buffer;
  char texto[kPackedPhoneMax];
  for (size_t i = 0; i < limpios.size(); ++i) {
    if (en_tanda == kPorTanda) {
      claves_.insert_all(std::span<const uint64_t>(tanda, en_tanda));
      en_tanda = 0;
    }
    const uint64_t palabra = limpios.packed(i);
    if (const uint64_t clave = palabra != 0 ? clave_de_empaquetado(palabra) : 0) {
      tanda[en_tanda++] = clave;
      continue;
    }
    const std::string_view limpio = palabra != 0
                                        ? std::string_view(texto, unpack_phone(palabra, texto))
                                        : std::string_view(limpios.apart(i));
    const Clave clave = clave_de_limpio(limpio, buffer);
    if (clave.empaquetada != 0) {
      tanda[en_tanda++] = clave.empaquetada;
    } else {
      claves_largas_.insert(clave.texto);
    }
  }
  claves_.insert_all(std::span<const uint64_t>(tanda, en_tanda));
}

size_t NumerosRestringidos::agregar(const NumerosRestringidos& otra) {
  if (empty()) {
    *this = otra;
    return size();
  }
  return insert_all(otra.textos_);
}

size_t NumerosRestringidos::agregar(NumerosRestringidos&& otra) {
  if (!empty()) return agregar(otra);
  *this = std::move(otra);
  return size();
}

void NumerosRestringidos::clear() {
  textos_.clear();
  empaquetados_.clear();
  largos_.clear();
  claves_.clear();
  claves_largas_.clear();
}

void NumerosRestringidos::reserve(size_t count) {
  textos_.reserve(count);
  empaquetados_.reserve(count);
  claves_.reserve(count);
}

bool NumerosRestringidos::contains(std::string_view limpio) const {
  if (const uint64_t palabra = pack_phone(limpio)) return empaquetados_.contains(palabra);
  return largos_.contains(limpio);
}

bool NumerosRestringidos::restringido(std::string_view telefono, std::string& buffer) const {
  if (empty()) return false;
  return contiene_clave(clave(telefono, buffer));
}

NumerosRestringidos::Clave NumerosRestringidos::clave(std::string_view telefono,
                                                      std::string& buffer) {
  if (ya_limpio(telefono)) return clave_de_limpio(telefono, buffer);
  std::string limpiado;
  limpiar_telefono_en(telefono, limpiado);
  Clave clave = clave_de_limpio(limpiado, buffer);
  if (clave.empaquetada == 0 && clave.texto.data() == limpiado.data()) {
    buffer = std::move(limpiado);
    clave.texto = buffer;
  }
  return clave;
}

FiltradoListaYRegistro filtrar_filas_lista_y_registro(const CustomerTable& tabla,
                                                      std::span<const uint32_t> filas,
                                                      const NumerosRestringidos& lista,
                                                      const NumerosRestringidos& registro) {
  FiltradoListaYRegistro out;
  if (lista.empty() && registro.empty()) {
    out.filas.assign(filas.begin(), filas.end());
    return out;
  }
  out.filas.reserve(filas.size());
  std::string buffer;
  for (size_t i = 0; i < filas.size(); ++i) {
    const uint32_t fila = filas[i];
    // The rows come in segment order, all over the table: start loading a
    // phone a few rows ahead.
    if (i + kFilasAdelante < filas.size()) {
      __builtin_prefetch(&tabla.rows[filas[i + kFilasAdelante]].Telefono);
    }
    const NumerosRestringidos::Clave clave =
        NumerosRestringidos::clave(tabla.rows[fila].Telefono, buffer);
    if (lista.contiene_clave(clave)) {
      ++out.excluidos_lista;
    } else if (registro.contiene_clave(clave)) {
      ++out.excluidos_registro;
    } else {
      out.filas.push_back(fila);
    }
  }
  return out;
}

std::pair<std::vector<std::string>, int64_t> filtrar_numeros_restringidos(
    const std::vector<std::string>& telefonos, const NumerosRestringidos& restringidos) {
  if (restringidos.empty()) return {telefonos, 0};
  std::pair<std::vector<std::string>, int64_t> out;
  out.first.reserve(telefonos.size());
  std::string buffer;
  for (const std::string& telefono : telefonos) {
    if (restringidos.restringido(telefono, buffer)) {
      ++out.second;
    } else {
      out.first.push_back(telefono);
    }
  }
  return out;
}

FiltradoRestringidos filtrar_filas_restringidas(const CustomerTable& tabla,
                                                std::span<const uint32_t> filas,
                                                const NumerosRestringidos& restringidos) {
  static const NumerosRestringidos kNinguno;
  FiltradoListaYRegistro filtrado =
      filtrar_filas_lista_y_registro(tabla, filas, restringidos, kNinguno);
  return {std::move(filtrado.filas), filtrado.excluidos_lista};
}

std::optional<size_t> columna_telefonos(const std::vector<std::string>& headings) {
  for (std::string_view nombre : {"Teléfono", "Telefono", "teléfono", "telefono"}) {
    auto it = std::find(headings.begin(), headings.end(), nombre);
    if (it != headings.end()) return static_cast<size_t>(it - headings.begin());
  }
  return std::nullopt;
}

}  // namespace vt
