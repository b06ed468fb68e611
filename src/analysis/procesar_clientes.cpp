#include "analysis/procesar_clientes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cell.h"
#include "base/text.h"
#include "intake/fecha_dia_primero.h"
#include "intake/purchase_table.h"

namespace vt {
namespace {

// The first 16 bytes of a phone text, big-endian and zero-padded, with its
// length: comparing keys compares texts of up to 16 bytes in byte order
// without touching the texts; longer texts tie-break on the texts themselves.
struct PhoneKey {
  uint64_t hi = 0, lo = 0;
  uint32_t len = 0;

  static PhoneKey of(std::string_view s) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, s.data(), std::min<size_t>(s.size(), 16));
    PhoneKey k;
    k.len = static_cast<uint32_t>(std::min<size_t>(s.size(), UINT32_MAX));
    for (int i = 0; i < 8; ++i) {
      k.hi = k.hi << 8 | bytes[i];
      k.lo = k.lo << 8 | bytes[8 + i];
    }
    return k;
  }
  bool is_whole() const { return len <= 16; }
  size_t hash() const {
    uint64_t x = hi * 0x9E3779B97F4A7C15ull ^ (lo + len) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(x ^ (x >> 29));
  }
  friend bool operator==(const PhoneKey&, const PhoneKey&) = default;
};

// Byte order of two phone texts through their keys; `compare_texts` compares
// the full texts, needed only when both keys hold 16 equal leading bytes.
template <class CompareTexts>
int compare_phones(const PhoneKey& a, const PhoneKey& b, CompareTexts compare_texts) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  if (a.is_whole() && b.is_whole()) return a.len == b.len ? 0 : a.len < b.len ? -1 : 1;
  return compare_texts();
}

// A zero-filled array from calloc: large ones come straight from the system
// as untouched zero pages, so memory is only paid for where it is written.
template <class T>
class ZeroedArray {
 public:
  explicit ZeroedArray(size_t n) : data_(static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)))) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  ZeroedArray(ZeroedArray&& o) noexcept : data_(std::exchange(o.data_, nullptr)) {}
  ZeroedArray& operator=(ZeroedArray&& o) noexcept {
    std::swap(data_, o.data_);
    return *this;
  }
  ~ZeroedArray() { std::free(data_); }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_;
};

// Phone text -> dense group number by open addressing. Each slot holds the
// key itself, so a lookup of a phone of up to 16 bytes touches one slot and
// no text: grouping costs one cache line per purchase and allocates per
// customer, never per purchase.
class PhoneGroups {
 public:
  // Sized for `rows` purchases of about four each; grows when needed.
  explicit PhoneGroups(size_t rows)
      : capacity_(std::bit_ceil(std::max<size_t>(1024, rows / 2))), slots_(capacity_) {}

  // `text_of_row` gives the phone text of a row; needed for long phones only.
  template <class TextOfRow>
  uint32_t group_of(std::string_view phone, uint32_t row, TextOfRow text_of_row) {
    if ((first_rows_.size() + 1) * 2 > capacity_) grow();
    const PhoneKey key = PhoneKey::of(phone);
    const size_t mask = capacity_ - 1;
    for (size_t i = key.hash() & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.group == 0) {
        first_rows_.push_back(row);
        slot = {key.hi, key.lo, key.len, static_cast<uint32_t>(first_rows_.size())};
        return slot.group - 1;
      }
      if (slot.key() == key &&
          (key.is_whole() || text_of_row(first_rows_[slot.group - 1]) == phone)) {
        return slot.group - 1;
      }
    }
  }

  // A hint that `phone` will be looked up soon: starts loading its slot.
  void prefetch(std::string_view phone) const {
    __builtin_prefetch(&slots_[PhoneKey::of(phone).hash() & (capacity_ - 1)]);
  }

  size_t size() const { return first_rows_.size(); }
  // The first row that showed each phone, by group.
  const std::vector<uint32_t>& first_rows() const { return first_rows_; }

  // Visits (key, group) of every phone.
  template <class Visit>
  void for_each(Visit visit) const {
    for (size_t i = 0; i < capacity_; ++i) {
      if (slots_[i].group != 0) visit(slots_[i].key(), slots_[i].group - 1);
    }
  }

 private:
  struct Slot {
    uint64_t hi, lo;
    uint32_t len;
    uint32_t group;  // group + 1; 0 is free
    PhoneKey key() const { return {hi, lo, len}; }
  };

  void grow() {
    const size_t capacity = capacity_ * 2;
    ZeroedArray<Slot> slots(capacity);
    for (size_t j = 0; j < capacity_; ++j) {
      if (slots_[j].group == 0) continue;
      size_t i = slots_[j].key().hash() & (capacity - 1);
      while (slots[i].group != 0) i = (i + 1) & (capacity - 1);
      slots[i] = slots_[j];
    }
    capacity_ = capacity;
    slots_ = std::move(slots);
  }

  size_t capacity_;
  ZeroedArray<Slot> slots_;
  std::vector<uint32_t> first_rows_;
};

struct Columnas {
  size_t nombre, apellido, telefono, correo, fecha;
};

Result<Columnas> columnas(const PurchaseTable& compras) {
  static constexpr std::array<std::string_view, 5> kNames = {"Nombre", "Apellido", "Telefono",
                                                             "Correo", "UltimaCompra"};
  std::array<size_t, 5> found{};
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::optional<size_t> c = compras.column(kNames[i]);
    if (!c) return make_error("no existe la columna '" + std::string(kNames[i]) + "'");
    found[i] = *c;
  }
  return Columnas{found[0], found[1], found[2], found[3], found[4]};
}

// A purchase that takes part: its row in the purchase table and its date.
struct Compra {
  int64_t seconds;
  uint32_t row;
};

std::string texto(const CellRef& cell) {
  return cell.type == CellType::kText ? std::string(cell.text) : cell_text(cell);
}

// The phone text of a cell: a view into the table, or into `scratch` for
// cells that are not text. Empty for an empty cell.
std::string_view phone_text(const CellRef& cell, std::string& scratch) {
  if (cell.type == CellType::kText) return cell.text;
  if (cell.type == CellType::kEmpty) return {};
  scratch = cell_text(cell);
  return scratch;
}

// The 21 fields of one customer from its purchase dates in ascending order.
// `gaps` is scratch space reused across customers.
void calcular_metricas(std::span<const Compra> compras, DateTime hoy, Cliente& c,
                       std::vector<int64_t>& gaps) {
  const int64_t n = static_cast<int64_t>(compras.size());
  const DateTime primera = DateTime::from_seconds(compras.front().seconds);
  const DateTime ultima = DateTime::from_seconds(compras.back().seconds);
  c.NumCompras = n;
  c.PrimeraCompra = primera;
  c.UltimaCompra = ultima;
  c.RecenciaDias = whole_days(ultima, hoy);
  c.AntiguedadDias = whole_days(primera, hoy);

  gaps.clear();
  int64_t gap_sum = 0;
  for (size_t i = 1; i < compras.size(); ++i) {
    int64_t g = whole_days(DateTime::from_seconds(compras[i - 1].seconds),
                           DateTime::from_seconds(compras[i].seconds));
    if (g >= 1) {
      gaps.push_back(g);
      gap_sum += g;
    }
  }
  c.FrecuenciaDias = gaps.empty() ? 0.0 : static_cast<double>(gap_sum) / gaps.size();
  c.DesviacionFrecuencia = 0.0;
  if (gaps.size() >= 2) {
    double squares = 0.0;
    for (int64_t g : gaps) {
      double d = static_cast<double>(g) - c.FrecuenciaDias;
      squares += d * d;
    }
    c.DesviacionFrecuencia = std::sqrt(squares / gaps.size());
  }
  if (gaps.empty()) {
    c.Consistencia_ = Consistencia::kBaja;
  } else if (c.DesviacionFrecuencia < 10) {
    c.Consistencia_ = Consistencia::kAlta;
  } else if (c.DesviacionFrecuencia < 25) {
    c.Consistencia_ = Consistencia::kMedia;
  } else {
    c.Consistencia_ = Consistencia::kBaja;
  }

  // Divide first, then multiply: at the thresholds the rounding of this order
  // decides (6 purchases over 365 days give 5.999999999999999, not 6).
  const double nd = static_cast<double>(n);
  c.ComprasPorAno = c.AntiguedadDias > 0 ? nd / c.AntiguedadDias * 365 : nd * 365;
  c.TasaMensual = c.AntiguedadDias > 30 ? nd / c.AntiguedadDias * 30 : nd;
  c.PeriodoActividadDias = n > 1 ? whole_days(primera, ultima) : 0;
  c.EsNuevo = c.AntiguedadDias <= 90;
  c.Compras90Dias = 0;
  c.Compras180Dias = 0;
  for (const Compra& p : compras) {
    int64_t age = whole_days(DateTime::from_seconds(p.seconds), hoy);
    c.Compras90Dias += age <= 90;
    c.Compras180Dias += age <= 180;
  }
  c.EsClienteFrecuente = c.ComprasPorAno >= 6;
  c.EsClienteConsistente = c.Consistencia_ != Consistencia::kBaja && n > 2;
}

}  // namespace

Result<CustomerTable> procesar_datos_clientes(const PurchaseTable& compras, DateTime hoy) {
  CustomerTable out;
  if (compras.empty()) return out;
  Result<Columnas> found = columnas(compras);
  if (!found) return found.error();
  const Columnas cols = *found;
  if (compras.row_count() >= UINT32_MAX) return make_error("demasiadas compras");
  const uint32_t rows = static_cast<uint32_t>(compras.row_count());

  // Pass 1: number the phones of the purchases that take part (a phone that
  // is not blank and a readable date), counting purchases per phone.
  constexpr uint32_t kLeftOut = UINT32_MAX;
  std::string scratch, other;
  auto text_of_row = [&](uint32_t r) -> std::string_view {
    return phone_text(compras.cell(r, cols.telefono), other);
  };
  PhoneGroups phones(rows);
  std::vector<uint32_t> group_of(rows, kLeftOut);
  std::vector<uint32_t> start(1, 0);  // purchases per group, shifted by one
  // Slots are scattered over the table: start loading the slot of a phone a
  // few rows ahead so that its lookup finds it in the cache.
  constexpr uint32_t kAhead = 8;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r + kAhead < rows) {
      const CellRef ahead = compras.cell(r + kAhead, cols.telefono);
      if (ahead.type == CellType::kText) phones.prefetch(ahead.text);
    }
    std::string_view phone = phone_text(compras.cell(r, cols.telefono), scratch);
    if (trim(phone).empty()) continue;
    if (!leer_fecha_celda(compras.cell(r, cols.fecha))) continue;
    const uint32_t g = phones.group_of(phone, r, text_of_row);
    if (g + 1 == start.size()) start.push_back(0);
    ++start[g + 1];
    group_of[r] = g;
  }
  if (phones.size() == 0) return out;
  const std::vector<uint32_t>& first_rows = phones.first_rows();

  // Pass 2: the purchases bucketed by phone, table order within each bucket.
  for (size_t g = 0; g < phones.size(); ++g) start[g + 1] += start[g];
  std::unique_ptr<Compra[]> bucketed = std::make_unique_for_overwrite<Compra[]>(start.back());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (uint32_t r = 0; r < rows; ++r) {
      if (group_of[r] == kLeftOut) continue;
      bucketed[next[group_of[r]]++] = {leer_fecha_celda(compras.cell(r, cols.fecha))->seconds(), r};
    }
  }
  std::vector<uint32_t>().swap(group_of);

  // Customers in byte order of their phone texts.
  struct Sorted {
    PhoneKey key;
    uint32_t group;
  };
  std::vector<Sorted> order;
  order.reserve(phones.size());
  phones.for_each([&](const PhoneKey& key, uint32_t g) { order.push_back({key, g}); });
  auto phone_of = [&](uint32_t g) { return texto(compras.cell(first_rows[g], cols.telefono)); };
  std::sort(order.begin(), order.end(), [&](const Sorted& a, const Sorted& b) {
    return compare_phones(a.key, b.key,
                          [&] { return phone_of(a.group).compare(phone_of(b.group)); }) < 0;
  });

  out.rows.reserve(order.size());
  std::vector<int64_t> gaps;
  auto bucket_of = [&](uint32_t g) {
    return std::span<Compra>(bucketed.get() + start[g], start[g + 1] - start[g]);
  };
  // Customers visit buckets and rows all over memory: load a bucket well
  // ahead, and the cells its earliest purchase will need a little later.
  constexpr size_t kFar = 16, kNear = 8;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + kFar < order.size()) __builtin_prefetch(bucket_of(order[k + kFar].group).data());
    if (k + kNear < order.size()) {
      const uint32_t g = order[k + kNear].group;
      std::span<const Compra> ahead = bucket_of(g);
      const Compra& earliest =
          *std::min_element(ahead.begin(), ahead.end(), [](const Compra& a, const Compra& b) {
            return a.seconds != b.seconds ? a.seconds < b.seconds : a.row < b.row;
          });
      for (size_t col : {cols.nombre, cols.apellido, cols.correo}) {
        compras.prefetch(earliest.row, col);
      }
      compras.prefetch(first_rows[g], cols.telefono);
    }
    const Sorted& s = order[k];
    std::span<Compra> purchases = bucket_of(s.group);
    // Equal dates keep table order: sorting by (date, row) is a stable sort by date.
    std::sort(purchases.begin(), purchases.end(), [](const Compra& a, const Compra& b) {
      return a.seconds != b.seconds ? a.seconds < b.seconds : a.row < b.row;
    });
    Cliente& c = out.rows.emplace_back();
    const uint32_t first = purchases.front().row;
    c.Telefono = phone_of(s.group);
    c.Nombre = texto(compras.cell(first, cols.nombre));
    c.Apellido = texto(compras.cell(first, cols.apellido));
    c.Correo = texto(compras.cell(first, cols.correo));
    c.NombreCompleto.reserve(c.Nombre.size() + 1 + c.Apellido.size());
    c.NombreCompleto.append(c.Nombre).append(" ").append(c.Apellido);
    const std::string_view trimmed = trim(c.NombreCompleto);
    if (trimmed.size() != c.NombreCompleto.size()) c.NombreCompleto = std::string(trimmed);
    calcular_metricas(purchases, hoy, c, gaps);
  }
  return out;
}

}  // namespace vt
