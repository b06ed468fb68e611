#include "analysis/procesar_clientes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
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

// Phone text -> dense group number, open addressing over views into the
// purchase table (or into `owned` texts), so grouping allocates per customer.
class PhoneGroups {
 public:
  uint32_t group_of(std::string_view phone) {
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    const size_t hash = std::hash<std::string_view>{}(phone);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      uint32_t s = slots_[i];
      if (s == 0) {
        keys_.push_back(phone);
        hashes_.push_back(hash);
        slots_[i] = static_cast<uint32_t>(keys_.size());
        return static_cast<uint32_t>(keys_.size() - 1);
      }
      if (hashes_[s - 1] == hash && keys_[s - 1] == phone) return s - 1;
    }
  }

  size_t size() const { return keys_.size(); }
  std::string_view key(uint32_t group) const { return keys_[group]; }

 private:
  void grow() {
    std::vector<uint32_t> slots(std::max<size_t>(1024, slots_.size() * 2), 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t g = 0; g < keys_.size(); ++g) {
      size_t i = hashes_[g] & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = g + 1;
    }
    slots_ = std::move(slots);
  }

  std::vector<uint32_t> slots_;  // group + 1; 0 is free
  std::vector<std::string_view> keys_;
  std::vector<size_t> hashes_;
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
  uint32_t row;
  int64_t seconds;
};

std::string texto(const CellRef& cell) {
  return cell.type == CellType::kText ? std::string(cell.text) : cell_text(cell);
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
  Result<Columnas> cols = columnas(compras);
  if (!cols) return cols.error();

  // Keep the purchases with a phone and a readable date, numbering their phones.
  PhoneGroups groups;
  std::deque<std::string> owned;  // text forms of phones stored as numbers; never move
  std::vector<Compra> kept;
  std::vector<uint32_t> group_of;
  kept.reserve(compras.row_count());
  group_of.reserve(compras.row_count());
  for (size_t r = 0; r < compras.row_count(); ++r) {
    CellRef phone = compras.cell(r, cols->telefono);
    if (phone.type == CellType::kEmpty) continue;
    std::string_view phone_text = phone.text;
    if (phone.type != CellType::kText) phone_text = owned.emplace_back(cell_text(phone));
    if (trim(phone_text).empty()) continue;
    std::optional<DateTime> date = leer_fecha_celda(compras.cell(r, cols->fecha));
    if (!date) continue;
    kept.push_back({static_cast<uint32_t>(r), date->seconds()});
    group_of.push_back(groups.group_of(phone_text));
  }
  if (kept.empty()) return out;

  // Bucket the purchases by group, keeping table order inside each bucket.
  std::vector<uint32_t> start(groups.size() + 1, 0);
  for (uint32_t g : group_of) ++start[g + 1];
  for (size_t g = 0; g < groups.size(); ++g) start[g + 1] += start[g];
  std::vector<Compra> bucketed(kept.size());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < kept.size(); ++i) bucketed[next[group_of[i]]++] = kept[i];
  }
  std::vector<Compra>().swap(kept);
  std::vector<uint32_t>().swap(group_of);

  std::vector<uint32_t> order(groups.size());
  for (uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return groups.key(a) < groups.key(b); });

  out.rows.resize(order.size());
  std::vector<int64_t> gaps;
  for (size_t k = 0; k < order.size(); ++k) {
    const uint32_t g = order[k];
    std::span<Compra> purchases(bucketed.data() + start[g], start[g + 1] - start[g]);
    // Equal dates keep table order: rows grow within a bucket, so (date, row) sorts stably.
    std::sort(purchases.begin(), purchases.end(), [](const Compra& a, const Compra& b) {
      return a.seconds != b.seconds ? a.seconds < b.seconds : a.row < b.row;
    });
    Cliente& c = out.rows[k];
    const uint32_t first = purchases.front().row;
    c.Telefono = groups.key(g);
    c.Nombre = texto(compras.cell(first, cols->nombre));
    c.Apellido = texto(compras.cell(first, cols->apellido));
    c.Correo = texto(compras.cell(first, cols->correo));
    c.NombreCompleto = trim(c.Nombre + " " + c.Apellido);
    calcular_metricas(purchases, hoy, c, gaps);
  }
  return out;
}

}  // namespace vt
