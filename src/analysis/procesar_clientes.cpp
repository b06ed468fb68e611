#include "analysis/procesar_clientes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/grupos_telefono.h"
#include "analysis/metricas_cliente.h"
#include "base/cell.h"
#include "base/huge_pages.h"
#include "base/text.h"
#include "intake/fecha_dia_primero.h"
#include "intake/purchase_table.h"

namespace vt {
namespace {

using grupos::PhoneGroups;
using grupos::PhoneKey;
using RowNumbers = std::vector<uint32_t, HugePageAllocator<uint32_t>>;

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

bool antes(const CompraFechada& a, const CompraFechada& b) {
  return a.seconds != b.seconds ? a.seconds < b.seconds : a.row < b.row;
}

// The purchases that take part (a phone that is not blank and a readable
// date), grouped by exact phone text: groups numbered in order of first
// appearance, each group's purchases in table order.
class Grouping {
 public:
  Grouping(const PurchaseTable& compras, const Columnas& cols)
      : compras_(compras), cols_(cols), phones_(compras.row_count()) {
    RowNumbers group_of = number_phones();
    if (phones_.size() > 0) bucket(group_of);
  }

  size_t size() const { return phones_.size(); }
  std::span<CompraFechada> purchases(uint32_t g) {
    return {&bucketed_[start_[g]], start_[g + 1] - start_[g]};
  }
  std::string phone(uint32_t g) const {
    return texto(compras_.cell(phones_.first_rows()[g], cols_.telefono));
  }
  uint32_t first_row(uint32_t g) const { return phones_.first_rows()[g]; }

  // The groups in byte order of their phone texts.
  std::vector<uint32_t> in_phone_order() const;

 private:
  static constexpr uint32_t kLeftOut = UINT32_MAX;

  RowNumbers number_phones();
  void bucket(const RowNumbers& group_of);

  const PurchaseTable& compras_;
  const Columnas cols_;
  PhoneGroups phones_;
  RowNumbers start_{0};  // first purchase of each group in `bucketed_`
  grupos::ZeroedArray<CompraFechada> bucketed_{0};
};

// Numbers the phones and counts their purchases (into start_, shifted by one;
// the counts are gathered from the phone slots, which each lookup touches
// anyway, rather than from a second array indexed at random).
// Returns each row's group, or kLeftOut.
RowNumbers Grouping::number_phones() {
  const uint32_t rows = static_cast<uint32_t>(compras_.row_count());
  RowNumbers group_of(rows, kLeftOut);
  std::string scratch, other;
  auto text_of_row = [&](uint32_t r) {
    return phone_text(compras_.cell(r, cols_.telefono), other);
  };
  // Slots are scattered over the table: start loading the slot of a phone a
  // few rows ahead so that its lookup finds it in the cache.
  constexpr uint32_t kAhead = 8;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r + kAhead < rows) {
      const CellRef ahead = compras_.cell(r + kAhead, cols_.telefono);
      if (ahead.type == CellType::kText) phones_.prefetch(ahead.text);
    }
    std::string_view phone = phone_text(compras_.cell(r, cols_.telefono), scratch);
    if (trim(phone).empty()) continue;
    if (!leer_fecha_celda(compras_.cell(r, cols_.fecha))) continue;
    group_of[r] = phones_.group_of(phone, r, text_of_row);
  }
  start_.assign(phones_.size() + 1, 0);
  phones_.for_each([&](const PhoneKey&, uint32_t g, uint32_t count) { start_[g + 1] = count; });
  return group_of;
}

void Grouping::bucket(const RowNumbers& group_of) {
  for (size_t g = 0; g < phones_.size(); ++g) start_[g + 1] += start_[g];
  bucketed_ = grupos::ZeroedArray<CompraFechada>(start_.back());
  RowNumbers next(start_.begin(), start_.end() - 1);
  for (uint32_t r = 0; r < group_of.size(); ++r) {
    if (group_of[r] == kLeftOut) continue;
    const int64_t seconds = leer_fecha_celda(compras_.cell(r, cols_.fecha))->seconds();
    bucketed_[next[group_of[r]]++] = {seconds, r};
  }
}

std::vector<uint32_t> Grouping::in_phone_order() const {
  struct Sorted {
    PhoneKey key;
    uint32_t group;
  };
  std::vector<Sorted> sorted;
  sorted.reserve(phones_.size());
  phones_.for_each([&](const PhoneKey& key, uint32_t g, uint32_t) { sorted.push_back({key, g}); });
  std::sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
    return grupos::compare_phones(a.key, b.key,
                                  [&] { return phone(a.group).compare(phone(b.group)); }) < 0;
  });
  std::vector<uint32_t> order(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) order[i] = sorted[i].group;
  return order;
}

void nombres(const PurchaseTable& compras, const Columnas& cols, uint32_t row, Cliente& c) {
  c.Nombre = texto(compras.cell(row, cols.nombre));
  c.Apellido = texto(compras.cell(row, cols.apellido));
  c.Correo = texto(compras.cell(row, cols.correo));
  c.NombreCompleto.reserve(c.Nombre.size() + 1 + c.Apellido.size());
  c.NombreCompleto.append(c.Nombre).append(" ").append(c.Apellido);
  const std::string_view trimmed = trim(c.NombreCompleto);
  if (trimmed.size() != c.NombreCompleto.size()) c.NombreCompleto = std::string(trimmed);
}

}  // namespace

Result<CustomerTable> procesar_datos_clientes(const PurchaseTable& compras, DateTime hoy) {
  CustomerTable out;
  if (compras.empty()) return out;
  Result<Columnas> found = columnas(compras);
  if (!found) return found.error();
  const Columnas cols = *found;
  if (compras.row_count() >= UINT32_MAX) return make_error("demasiadas compras");

  Grouping grouping(compras, cols);
  const std::vector<uint32_t> order = grouping.in_phone_order();
  out.rows.reserve(order.size());
  // Every record is written once, front to back: huge pages save most of the
  // page faults that filling fresh memory costs.
  advise_huge_pages(out.rows.data(), out.rows.capacity() * sizeof(Cliente));
  // Customers visit buckets and rows all over memory: load a bucket well
  // ahead, and the cells its earliest purchase will need a little later.
  constexpr size_t kFar = 16, kNear = 8;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + kFar < order.size()) __builtin_prefetch(grouping.purchases(order[k + kFar]).data());
    if (k + kNear < order.size()) {
      const uint32_t g = order[k + kNear];
      std::span<const CompraFechada> ahead = grouping.purchases(g);
      const uint32_t row = std::min_element(ahead.begin(), ahead.end(), antes)->row;
      for (size_t col : {cols.nombre, cols.apellido, cols.correo}) compras.prefetch(row, col);
      compras.prefetch(grouping.first_row(g), cols.telefono);
    }
    std::span<CompraFechada> purchases = grouping.purchases(order[k]);
    // Sorting by (date, row) is a stable sort by date: equal dates keep table
    // order, and the first purchase gives the names.
    std::sort(purchases.begin(), purchases.end(), antes);
    Cliente& c = out.rows.emplace_back();
    c.Telefono = grouping.phone(order[k]);
    nombres(compras, cols, purchases.front().row, c);
    calcular_metricas(purchases, hoy, c);
  }
  return out;
}

}  // namespace vt
