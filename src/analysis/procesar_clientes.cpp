#include "analysis/procesar_clientes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/metricas_cliente.h"
#include "base/cell.h"
#include "base/huge_pages.h"
#include "base/parallel.h"
#include "base/text.h"
#include "intake/fecha_dia_primero.h"
#include "intake/grupos_telefono.h"
#include "intake/limpieza_compras.h"
#include "intake/purchase_table.h"

namespace vt {
namespace {

using grupos::PhoneIndex;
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

CompactText texto(const CellRef& cell) {
  return cell.type == CellType::kText ? CompactText(cell.text) : CompactText(cell_text(cell));
}

// The phone text of a cell: a view into the table, or into `scratch` for
// cells that are not text. Empty for an empty cell.
std::string_view phone_text(const CellRef& cell, std::string& scratch) {
  if (cell.type == CellType::kText) return cell.text;
  if (cell.type == CellType::kEmpty) return {};
  scratch = cell_text(cell);
  return scratch;
}

// The purchases that count (compra_cuenta), grouped by exact phone text, as
// an index of the table's rows: the one the cleaning left with the table when
// it fits, else made here.
std::shared_ptr<const PhoneIndex> index_by_phone(const PurchaseTable& compras,
                                                 const Columnas& cols) {
  const std::shared_ptr<const PhoneIndex>& attached = compras.phone_index();
  if (attached && attached->telefono == cols.telefono && attached->fecha == cols.fecha &&
      attached->group_of.size() == compras.row_count()) {
    return attached;
  }
  const uint32_t rows = static_cast<uint32_t>(compras.row_count());
  auto index = std::make_shared<PhoneIndex>(cols.telefono, cols.fecha, rows);
  index->group_of.reserve(rows);
  std::string scratch, other;
  auto text_of_row = [&](uint32_t r) { return phone_text(compras.cell(r, cols.telefono), other); };
  // Slots are scattered over the table: start loading the slot of a phone a
  // few rows ahead so that its lookup finds it in the cache.
  constexpr uint32_t kAhead = 8;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r + kAhead < rows) {
      const CellRef ahead = compras.cell(r + kAhead, cols.telefono);
      if (ahead.type == CellType::kText) index->phones.prefetch(ahead.text);
    }
    const std::string_view phone = phone_text(compras.cell(r, cols.telefono), scratch);
    index->add_row(compra_cuenta(phone, compras.cell(r, cols.fecha)), phone, text_of_row);
  }
  index->compact();
  return index;
}

// The phones' keys in byte order of their texts, when every text is of at
// most 16 bytes and they differ in few enough places: each key becomes one
// integer, its bytes read as the digits of a number in mixed radix (at each
// place, 0 for a text that has ended, else the byte less the least seen
// there, plus one where some text has ended; places alike in every key
// left out), which keeps byte order; the group below it, and the integers
// put in order by a radix sort, a few passes over memory in order where
// comparing keys mispredicts a branch at every step. Returns the groups in
// that order in `order`; false when the keys do not fit (the caller sorts
// them by comparing). `packed` and `spare` are room for as many words as
// there are keys.
uint32_t key_byte(const PhoneKey& key, int place) {
  const uint64_t half = place < 8 ? key.hi : key.lo;
  return static_cast<uint32_t>(half >> (56 - 8 * (place % 8))) & 0xff;
}

bool rank_packed(std::span<const PhoneKey> keys, std::span<uint64_t> packed,
                 std::span<uint64_t> spare, std::span<uint32_t> order) {
  const size_t n = keys.size();
  constexpr int kPlaces = 16;
  std::array<uint32_t, kPlaces> least, most;
  least.fill(UINT32_MAX);
  most.fill(0);
  uint32_t shortest = UINT32_MAX;
  for (const PhoneKey& key : keys) {
    if (key.len > 16) return false;
    shortest = std::min(shortest, key.len);
    for (int p = 0; p < static_cast<int>(key.len); ++p) {
      least[p] = std::min(least[p], key_byte(key, p));
      most[p] = std::max(most[p], key_byte(key, p));
    }
  }
  // The base of each place, and what a byte there is counted from.
  std::array<uint64_t, kPlaces> base{};
  std::array<int64_t, kPlaces> from{};
  for (int p = 0; p < kPlaces; ++p) {
    const bool ended = static_cast<int>(shortest) <= p;
    base[p] = most[p] < least[p] ? 1 : uint64_t{most[p]} - least[p] + 1 + (ended ? 1 : 0);
    from[p] = int64_t{least[p]} - (ended ? 1 : 0);
  }
  const int group_bits = std::max(1, static_cast<int>(std::bit_width(n - 1)));
  const uint64_t limit = uint64_t{1} << (64 - group_bits);
  uint64_t codes = 1;  // how many codes the places that differ make
  for (int p = 0; p < kPlaces; ++p) {
    if (base[p] > 1 && codes > limit / base[p]) return false;
    codes *= base[p];
  }
  for (size_t i = 0; i < n; ++i) {
    uint64_t code = 0;
    for (int p = 0; p < kPlaces; ++p) {
      if (base[p] == 1) continue;
      const uint64_t digit = p < static_cast<int>(keys[i].len)
                                 ? static_cast<uint64_t>(key_byte(keys[i], p) - from[p])
                                 : 0;
      code = code * base[p] + digit;
    }
    packed[i] = code << group_bits | i;
  }
  // Least significant digit first, digits of at most 12 bits: the counts of
  // a pass fit the first-level cache. Only the code's bits are sorted on:
  // the keys come in order of their groups, and each pass keeps the order
  // of equal digits, so the group bits below are in order already.
  const int bits = std::bit_width(codes - 1);
  const int passes = (bits + 11) / 12;
  const int digit = passes ? (bits + passes - 1) / passes : 0;
  std::vector<uint32_t> count((size_t{1} << digit) + 1);
  for (int p = 0; p < passes; ++p) {
    const int shift = group_bits + p * digit;
    const uint64_t mask = (uint64_t{1} << digit) - 1;
    std::fill(count.begin(), count.end(), 0);
    for (const uint64_t x : packed) ++count[((x >> shift) & mask) + 1];
    for (size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    for (const uint64_t x : packed) spare[count[(x >> shift) & mask]++] = x;
    std::swap(packed, spare);
  }
  const uint64_t group_mask = (uint64_t{1} << group_bits) - 1;
  for (size_t k = 0; k < n; ++k) order[k] = static_cast<uint32_t>(packed[k] & group_mask);
  return true;
}

// What the records need of each phone group: how many purchases count, and
// the earliest of them (by date, then by row).
struct GroupFacts {
  int64_t earliest;    // its seconds; once the phones are in order, where its bucket begins
  uint32_t row;        // its row
  uint32_t purchases;  // then, while bucketing, where the group's next one goes
};

// The cells a record takes its texts from: the phone, and the names of its
// earliest purchase.
struct RecordCells {
  PurchaseTable::StoredCell telefono, nombre, apellido, correo;
};

// The customers: customer k is the k-th phone in byte order, with a bucket of
// its own that holds the cells of its texts, then its purchases' dates.
// Buckets are laid out in that order, so that building the records walks
// them front to back (and gives their memory back as it goes); what goes
// into them is gathered in table order, in passes over the rows.
class Grouping {
 public:
  // Groups the rows by phone; size() tells how many customers there are.
  Grouping(const PurchaseTable& compras, const Columnas& cols)
      : compras_(compras), cols_(cols), index_(index_by_phone(compras, cols)) {}

  // Takes the memory that arranging the purchases needs, then counts the
  // purchases of each phone and sorts the phones (the two are independent
  // of each other: they may run at once), then lays out the buckets. All
  // four, in this order, before anything below.
  void prepare();
  void count() {
    if (size_ > 0) count_purchases();
  }
  void sort() {
    if (size_ > 0) sort_phones();
    keys_ = grupos::ZeroedArray<PhoneKey>(0);
    packed_ = grupos::ZeroedArray<uint64_t>(0);
  }
  void lay_out() {
    if (size_ > 0) bucket();
    facts_ = grupos::ZeroedArray<GroupFacts>(0);
    order_ = RowNumbers();
    index_.reset();
  }

  size_t size() const { return size_; }
  // The dates (seconds) of customer k's purchases, in table order, into `out`.
  void purchases(size_t k, std::vector<int64_t>& out) const {
    const uint32_t* p = &bucketed_[start_[k] + kCellWords];
    const uint32_t* const end = &bucketed_[start_[k + 1]];
    out.clear();
    for (; p < end; p += date_words_) {
      const uint64_t offset = date_words_ == 1 ? p[0] : (uint64_t{p[1]} << 32 | p[0]);
      out.push_back(static_cast<int64_t>(static_cast<uint64_t>(least_) + offset));
    }
  }
  RecordCells cells(size_t k) const {
    auto cell = [&](size_t i) {
      const uint32_t* const w = &bucketed_[start_[k] + 2 * i];
      return std::bit_cast<PurchaseTable::StoredCell>(uint64_t{w[1]} << 32 | w[0]);
    };
    return {cell(0), cell(1), cell(2), cell(3)};
  }
  // The purchases of customers [from, to) are no longer needed: their
  // memory is given back (whole huge pages only).
  void release_purchases(size_t from, size_t to) { bucketed_.release(start_[from], start_[to]); }

 private:
  int64_t seconds(uint32_t row) const {
    // A cleaned table holds its dates as date-times; others may hold text.
    const std::optional<int64_t> date = compras_.date_seconds(row, cols_.fecha);
    return date ? *date : leer_fecha_celda(compras_.cell(row, cols_.fecha))->seconds();
  }
  void count_purchases();
  void sort_phones();
  void bucket();

  // A bucket is of 32-bit words: the record's cells first (two words each),
  // then the purchases' dates, as seconds from the earliest of all (one word
  // each, or two where the dates span more than 136 years).
  static constexpr uint32_t kCellWords = 8;
  const PurchaseTable& compras_;
  const Columnas cols_;
  std::shared_ptr<const PhoneIndex> index_;  // until arranged
  const size_t size_ = index_->phones.size();
  grupos::ZeroedArray<GroupFacts> facts_{0};  // by group, until laid out
  grupos::ZeroedArray<PhoneKey> keys_{0};     // by group, until sorted
  grupos::ZeroedArray<uint64_t> packed_{0};   // room for sorting them
  RowNumbers order_;                          // the group of each customer, until laid out
  int64_t least_ = 0, most_ = 0;              // the earliest and latest date of all
  uint32_t date_words_ = 1;
  RowNumbers start_{0};  // where each customer's bucket begins in `bucketed_`
  grupos::ZeroedArray<uint32_t> bucketed_{0};
};

// Counts each group's purchases and finds its earliest, in one pass over the
// rows in table order (the first row of equal dates stays).
void Grouping::count_purchases() {
  grupos::ZeroedArray<GroupFacts>& facts = facts_;
  least_ = INT64_MAX;
  most_ = INT64_MIN;
  const auto& group_of = index_->group_of;
  const uint32_t rows = static_cast<uint32_t>(group_of.size());
  constexpr uint32_t kAhead = 16;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r + kAhead < rows && group_of[r + kAhead] != PhoneIndex::kLeftOut) {
      __builtin_prefetch(&facts[group_of[r + kAhead]], 1);
    }
    const uint32_t g = group_of[r];
    if (g == PhoneIndex::kLeftOut) continue;
    const int64_t s = seconds(r);
    least_ = std::min(least_, s);
    most_ = std::max(most_, s);
    GroupFacts& f = facts[g];
    if (f.purchases == 0 || s < f.earliest) {
      f.earliest = s;
      f.row = r;
    }
    ++f.purchases;
  }
}

// The memory of the steps below, taken (and mapped) before they run: the
// steps may run beside a thread that maps a lot of memory, and mapping
// memory while another thread does costs several times what it costs alone.
void Grouping::prepare() {
  if (size_ == 0) return;
  facts_ = grupos::ZeroedArray<GroupFacts>(size_);
  facts_.prefault(size_);
  keys_ = grupos::ZeroedArray<PhoneKey>(size_);
  keys_.prefault(size_);
  packed_ = grupos::ZeroedArray<uint64_t>(2 * size_);
  packed_.prefault(2 * size_);
  order_.resize(size_);
  // Room for the buckets of every row, their dates in one word each (the
  // usual case; laying them out takes more room where they need two);
  // mapped once the buckets' size is known.
  bucketed_ = grupos::ZeroedArray<uint32_t>(kCellWords * size_ + index_->group_of.size());
}

// The groups in byte order of their phones, into `order_`.
void Grouping::sort_phones() {
  const std::vector<uint32_t>& first_rows = index_->phones.first_rows();
  // The groups are numbered in order of first appearance: their first rows
  // come in table order, and so (in a cleaned table) do the texts stored for
  // them. Still, load the cells a little ahead.
  constexpr size_t kAhead = 16;
  std::string scratch;
  for (uint32_t g = 0; g < size_; ++g) {
    if (g + kAhead < size_) compras_.prefetch(first_rows[g + kAhead], cols_.telefono);
    keys_[g] = PhoneKey::of(phone_text(compras_.cell(first_rows[g], cols_.telefono), scratch));
  }
  const std::span<const PhoneKey> keys(&keys_[0], size_);
  if (rank_packed(keys, {&packed_[0], size_}, {&packed_[size_], size_}, order_)) return;
  // Only the key and the group are moved while sorting; the rest is looked
  // up by group afterwards.
  struct Sorted {
    PhoneKey key;
    uint32_t group;
  };
  std::vector<Sorted> by_key(size_);
  for (uint32_t g = 0; g < size_; ++g) by_key[g] = {keys[g], g};
  auto text = [&](const Sorted& s) {
    return texto(compras_.cell(first_rows[s.group], cols_.telefono));
  };
  std::sort(by_key.begin(), by_key.end(), [&](const Sorted& a, const Sorted& b) {
    return grupos::compare_phones(a.key, b.key,
                                  [&] { return text(a).view().compare(text(b).view()); }) < 0;
  });
  for (size_t k = 0; k < size_; ++k) order_[k] = by_key[k].group;
}

// Lays out the customers' buckets in byte order of their phones and puts each purchase's date into
// its customer's bucket, and the cells of the phone and of its earliest purchase's names at the
// bucket's head, in one pass over the rows.
void Grouping::bucket() {
  grupos::ZeroedArray<GroupFacts>& facts = facts_;
  date_words_ = static_cast<uint64_t>(most_) - static_cast<uint64_t>(least_) <= UINT32_MAX ? 1 : 2;
  start_.resize(size_ + 1);
  constexpr size_t kAhead = 16;
  for (size_t k = 0; k < size_; ++k) {
    if (k + kAhead < size_) __builtin_prefetch(&facts[order_[k + kAhead]], 1);
    GroupFacts& f = facts[order_[k]];
    f.earliest = start_[k];
    const uint32_t count = f.purchases;
    f.purchases = start_[k] + kCellWords;
    start_[k + 1] = start_[k] + kCellWords + count * date_words_;
  }
  order_ = RowNumbers();  // its memory goes before the buckets' is mapped
  if (date_words_ > 1) bucketed_ = grupos::ZeroedArray<uint32_t>(start_.back());
  // Every element is written, in scattered order: its pages mapped in one go.
  bucketed_.prefault(start_.back());
  const auto& group_of = index_->group_of;
  // The writes land all over the buckets: start loading a row's group a
  // good way ahead, then where its bucket stands now (a write or two of the
  // same customer in between leaves it on the same cache line, or the next).
  constexpr uint32_t kFar = 32, kNear = 16;
  const uint32_t rows = static_cast<uint32_t>(group_of.size());
  for (uint32_t r = 0; r < rows; ++r) {
    if (r + kFar < rows && group_of[r + kFar] != PhoneIndex::kLeftOut) {
      __builtin_prefetch(&facts[group_of[r + kFar]]);
    }
    if (r + kNear < rows && group_of[r + kNear] != PhoneIndex::kLeftOut) {
      __builtin_prefetch(&bucketed_[facts[group_of[r + kNear]].purchases], 1);
    }
    const uint32_t g = group_of[r];
    if (g == PhoneIndex::kLeftOut) continue;
    GroupFacts& f = facts[g];
    const uint64_t offset = static_cast<uint64_t>(seconds(r)) - static_cast<uint64_t>(least_);
    bucketed_[f.purchases] = static_cast<uint32_t>(offset);
    if (date_words_ == 2) bucketed_[f.purchases + 1] = static_cast<uint32_t>(offset >> 32);
    f.purchases += date_words_;
    if (r == f.row) {
      // Every row of a group holds the same phone text.
      uint32_t* head = &bucketed_[static_cast<size_t>(f.earliest)];
      for (const size_t column : {cols_.telefono, cols_.nombre, cols_.apellido, cols_.correo}) {
        const auto word = std::bit_cast<uint64_t>(compras_.stored_cell(r, column));
        *head++ = static_cast<uint32_t>(word);
        *head++ = static_cast<uint32_t>(word >> 32);
      }
    }
  }
}

// `scratch` is room for the full name, kept from one customer to the next.
void textos(const PurchaseTable& compras, const RecordCells& cells, Cliente& c,
            std::string& scratch) {
  c.Telefono = texto(compras.cell_of(cells.telefono));
  c.Nombre = texto(compras.cell_of(cells.nombre));
  c.Apellido = texto(compras.cell_of(cells.apellido));
  c.Correo = texto(compras.cell_of(cells.correo));
  scratch.assign(c.Nombre.view()).append(" ").append(c.Apellido.view());
  c.NombreCompleto = trim(scratch);
}

// Customers from this many on are built on two threads.
constexpr size_t kParallelCustomers = 4096;

// Fills records [begin, end) of `rows` from the arranged grouping.
void llenar_clientes(const PurchaseTable& compras, Grouping& grouping, DateTime hoy, size_t begin,
                     size_t end, Cliente* rows) {
  // Buckets come in order, but the texts of their cells lie all over the
  // table and the workbook's texts: start loading them a few customers ahead.
  constexpr size_t kAhead = 8;
  // The customers done give their purchases' memory back every so often,
  // so that it does not add to the records at their largest.
  constexpr size_t kReleaseEvery = 8192;
  std::string full_name;
  std::vector<int64_t> purchases;
  for (size_t k = begin; k < end; ++k) {
    if ((k - begin) % kReleaseEvery == kReleaseEvery - 1) grouping.release_purchases(begin, k);
    if (k + kAhead < end) {
      const RecordCells ahead = grouping.cells(k + kAhead);
      for (const auto cell : {ahead.telefono, ahead.nombre, ahead.apellido, ahead.correo}) {
        compras.prefetch_text(cell);
      }
    }
    grouping.purchases(k, purchases);
    std::sort(purchases.begin(), purchases.end());
    Cliente& c = rows[k];
    textos(compras, grouping.cells(k), c, full_name);
    calcular_metricas(purchases, hoy, c);
  }
}

}  // namespace

Result<CustomerTable> procesar_datos_clientes(const PurchaseTable& compras, DateTime hoy) {
  CustomerTable out;
  if (compras.empty()) return out;
  Result<Columnas> found = columnas(compras);
  if (!found) return found.error();
  const Columnas cols = *found;
  // The buckets hold the purchases and a few cells of each customer's, and
  // are numbered in 32 bits.
  if (compras.row_count() >= UINT32_MAX / 10) return make_error("demasiadas compras");

  Grouping grouping(compras, cols);
  const size_t n = grouping.size();
  // Two threads where there is enough to share: the empty records are made
  // while the purchases are sorted into their buckets (filling fresh memory is
  // a good part of the cost), then each thread fills half of them.
  const bool split = n >= kParallelCustomers;
  // The records stay in ordinary pages: taking huge pages for them (as the
  // purchases' buckets do) made loads of a million rows slower, measured
  // through the window, for all that it spared faults.
  out.rows.reserve(n);
  // Making the records' memory ready (mapping it in one go rather than one
  // page fault after another) takes about as long as arranging the
  // purchases, and is done meanwhile: by this thread once it has counted
  // the purchases while the other sorts the phones, then by the other while
  // this one lays out the buckets. A huge page at a time, so that the thread
  // that maps memory of its own meanwhile never waits long for it.
  const size_t record_bytes = n * sizeof(Cliente);
  size_t mapped = 0;
  auto map_records = [&](const std::atomic<bool>* until) {
    char* const base = reinterpret_cast<char*>(out.rows.data());
    while (mapped < record_bytes && !(until && until->load(std::memory_order_relaxed))) {
      const size_t step = std::min(kHugePageBytes, record_bytes - mapped);
      prefault_pages(base + mapped, step);
      mapped += step;
    }
  };
  grouping.prepare();
  if (split) {
    std::atomic<bool> sorted{false};
    run_in_parallel(
        [&] {
          grouping.sort();
          sorted = true;
        },
        [&] {
          grouping.count();
          map_records(&sorted);
        });
    run_in_parallel(
        [&] {
          map_records(nullptr);
          out.rows.resize(n);
        },
        [&] { grouping.lay_out(); });
  } else {
    grouping.count();
    grouping.sort();
    grouping.lay_out();
    out.rows.resize(n);
  }
  auto fill = [&](size_t begin, size_t end) {
    llenar_clientes(compras, grouping, hoy, begin, end, out.rows.data());
  };
  if (split) {
    run_in_parallel([&] { fill(n / 2, n); }, [&] { fill(0, n / 2); });
  } else {
    fill(0, n);
  }
  return out;
}

}  // namespace vt
