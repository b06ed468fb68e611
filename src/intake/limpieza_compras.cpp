#include "intake/limpieza_compras.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "base/huge_pages.h"
#include "base/parallel.h"
#include "base/row_batch.h"
#include "base/text.h"
#include "dispatch/normalizacion_telefono.h"
#include "intake/fecha_dia_primero.h"
#include "intake/grupos_telefono.h"
#include "intake/limpieza_telefono.h"

namespace vt {
namespace {

CellRef text_cell(std::string_view text) {
  CellRef c;
  c.type = CellType::kText;
  c.text = text;
  return c;
}

// An empty cell, or a text cell without a single character (a workbook may
// store either for a blank cell).
bool is_empty(const CellRef& cell) {
  return cell.type == CellType::kEmpty || (cell.type == CellType::kText && cell.text.empty());
}

// Appends the digits of a whole number (phones stored as numbers), as its
// text form would give them once cleaned; false for any other number.
bool append_whole_digits(double number, std::string& out) {
  if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 1e18) {
    return false;
  }
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  for (uint64_t n = static_cast<uint64_t>(std::fabs(number)); p == end || n != 0; n /= 10) {
    *--p = static_cast<char>('0' + n % 10);
  }
  out.append(p, end);
  return true;
}

}  // namespace

std::optional<std::string_view> columna_requerida_faltante(std::span<const std::string> headings) {
  for (std::string_view required : kColumnasRequeridas) {
    bool found = false;
    for (const std::string& h : headings) found = found || h == required;
    if (!found) return required;
  }
  return std::nullopt;
}

Status verificar_columnas_requeridas(std::span<const std::string> headings) {
  if (auto missing = columna_requerida_faltante(headings)) {
    return make_error("Falta la columna requerida: " + std::string(*missing));
  }
  return Ok{};
}

// ---- LimpiadorFilaCompra ----------------------------------------------------

LimpiadorFilaCompra::LimpiadorFilaCompra(std::span<const std::string> headings) {
  auto find = [&](std::string_view name) -> std::optional<size_t> {
    for (size_t i = 0; i < headings.size(); ++i) {
      if (headings[i] == name) return i;
    }
    return std::nullopt;
  };
  nombre_ = find("Nombre");
  apellido_ = find("Apellido");
  telefono_ = find("Telefono");
  correo_ = find("Correo");
  fecha_ = find("UltimaCompra");
}

CellRef LimpiadorFilaCompra::texto_limpio(const CellRef& cell, std::string_view si_vacia,
                                          std::string& buffer) {
  if (is_empty(cell)) return text_cell(si_vacia);
  if (cell.type == CellType::kText) return text_cell(trim(cell.text));
  buffer = cell_text(cell);
  return text_cell(trim(buffer));
}

bool LimpiadorFilaCompra::limpiar(std::span<const CellRef> cells, std::vector<CellRef>& out) {
  out.assign(cells.begin(), cells.end());
  // Dates are read one cell at a time and an unreadable one just becomes
  // empty, so reading the column never fails as a whole and no stricter
  // whole-column format ever has to take over.
  if (fecha_ && *fecha_ < out.size()) {
    std::optional<DateTime> date = leer_fecha_celda(out[*fecha_]);
    out[*fecha_] = CellRef{};
    if (date) {
      out[*fecha_].type = CellType::kDateTime;
      out[*fecha_].date_time = *date;
    }
  }
  if (nombre_ && *nombre_ < out.size()) {
    out[*nombre_] = texto_limpio(out[*nombre_], kNombreNoEspecificado, nombre_buf_);
  }
  if (apellido_ && *apellido_ < out.size()) {
    out[*apellido_] = texto_limpio(out[*apellido_], "", apellido_buf_);
  }
  if (correo_ && *correo_ < out.size()) {
    out[*correo_] = texto_limpio(out[*correo_], kCorreoNoEspecificado, correo_buf_);
  }
  if (telefono_ && *telefono_ < out.size()) {
    telefono_buf_.clear();
    const CellRef& phone = out[*telefono_];
    if (phone.type == CellType::kText) {
      limpiar_telefono_en(phone.text, telefono_buf_);
    } else if (phone.type == CellType::kNumber) {
      // Whole numbers, the usual phone cells, give their digits directly.
      if (!append_whole_digits(phone.number, telefono_buf_)) {
        limpiar_telefono_en(cell_text(phone), telefono_buf_);
      }
    } else if (phone.type != CellType::kEmpty) {
      limpiar_telefono_en(cell_text(phone), telefono_buf_);
    }
    if (telefono_buf_.empty()) return false;
    out[*telefono_] = text_cell(telefono_buf_);
  }
  return true;
}

bool compra_cuenta(std::string_view telefono, const CellRef& fecha) {
  return !trim(telefono).empty() && leer_fecha_celda(fecha).has_value();
}

// ---- Whole table and streaming ----------------------------------------------

PurchaseTable corregir_errores_datos(const PurchaseTable& compras) {
  PurchaseTable cleaned(compras.headings());
  LimpiadorFilaCompra limpiador(compras.headings());
  std::vector<CellRef> row(compras.column_count());
  std::vector<CellRef> out;
  for (size_t r = 0; r < compras.row_count(); ++r) {
    for (size_t c = 0; c < row.size(); ++c) row[c] = compras.cell(r, c);
    if (limpiador.limpiar(row, out)) cleaned.append_row(out);
  }
  return cleaned;
}

// ---- The cleaning thread -----------------------------------------------------

// Rows gather in `filling_`; a full batch is queued for the thread, which
// cleans it into the table and hands the emptied batch back for reuse. Rows
// that never fill a batch are cleaned in finish() on the caller's thread, so
// a small workbook never starts the thread at all.
class PurchaseTableBuilder::Cleaner {
 public:
  Cleaner(std::vector<std::string> headings, size_t expected_rows, SharedTextBlock shared_texts)
      : table_(std::move(headings)),
        limpiador_(table_.headings()),
        index_(std::make_shared<grupos::PhoneIndex>(*table_.column("Telefono"),
                                                    *table_.column("UltimaCompra"),
                                                    expected_rows)),
        shared_texts_(std::move(shared_texts)),
        filling_(shared_texts_) {
    table_.share_texts(shared_texts_);
    table_.reserve_rows(expected_rows);
    const size_t words = expected_rows * table_.column_count();
    if (table_.column_count() != 0 && words / table_.column_count() == expected_rows &&
        words >= kReadyAheadFrom) {
      rooms_ = table_.reserve_rooms(words, kMostRooms);
      cells_to_ready_ = words;
      // On a pooled thread beside the cleaning; on this thread only where
      // the process has but one processor. (With two, the workbook's reading
      // inflates on this thread, which is then the busier one.)
      fault_beside_ = process_processors() >= 2;
      ready_memory();
    }
  }

  ~Cleaner() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (faulting_.joinable()) faulting_.join();
  }

  void add_row(std::span<const CellRef> cells) {
    if (filling_.add(cells)) return;
    rows_handed_ += filling_.size();
    hand_over();
    ready_memory();
    filling_.add(cells);
  }

  // Once finish() has returned.
  const InformeCarga& informe() const { return informe_; }

  PurchaseTable finish() {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return (queued_.empty() && !busy_) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    lock.unlock();
    clean(filling_);
    if (faulting_.joinable()) faulting_.join();
    table_.release_unused_blocks();
    // A run's phones are judged after its other rows were noted.
    std::stable_sort(informe_.detalle.begin(), informe_.detalle.end(),
                     [](const FilaConProblema& a, const FilaConProblema& b) {
                       return a.indice < b.indice;
                     });
    index_->compact();
    table_.attach_phone_index(std::move(index_));
    table_.release_sparse_shared_texts();
    // Only the report is kept: the working buffers go now, before whatever
    // the caller does next takes memory of its own.
    filling_ = RowBatch();
    spare_ = {};
    row_ = {};
    scratch_ = {};
    run_phones_ = {};
    valid_phone_ = {};
    return std::move(table_);
  }

 private:
  // At most this many full batches wait for the thread; the reader waits
  // when it runs that far ahead.
  static constexpr size_t kQueued = 4;
  // An idle thread is woken once this many batches wait, not for each one:
  // waking a thread is not free.
  static constexpr size_t kWakeAt = 2;

  // The table's cells of a large load take fresh memory, which costs more to
  // fill the first time than the cleaning does (on some machines, several
  // times more, as the system makes huge pages ready): its blocks are
  // reserved at the start, as far as the sheet says it goes, and faulted in
  // a couple of blocks ahead of the rows handed over, off the cleaning
  // thread. The caller's thread alone does this (see add_row).
  static constexpr size_t kReadyAheadFrom = size_t{1} << 20;        // cells
  static constexpr size_t kCellsAhead = 2 * (size_t{2} << 20) / sizeof(uint64_t);  // two blocks
  static constexpr size_t kMostRooms = 64;
  void ready_memory() {
    const size_t wanted = rows_handed_ * table_.column_count() + kCellsAhead;
    while (next_room_ < rooms_.size() && cells_readied_ < wanted) {
      if (fault_beside_ && !faulted_.load(std::memory_order_acquire)) return;
      if (faulting_.joinable()) faulting_.join();
      const PurchaseTable::Room room = rooms_[next_room_++];
      // Only as much as the rows the sheet says it holds will take.
      const size_t bytes =
          std::min(room.bytes, (cells_to_ready_ - cells_readied_) * sizeof(uint64_t));
      cells_readied_ += bytes / sizeof(uint64_t);
      if (!fault_beside_) {
        prefault_pages(room.data, bytes);
        continue;
      }
      faulted_.store(false, std::memory_order_relaxed);
      faulting_ = PooledThread([this, data = room.data, bytes] {
        prefault_pages(data, bytes);
        faulted_.store(true, std::memory_order_release);
      });
    }
  }

  // Cleans the batch into the table and groups its rows by phone. The
  // phones' slots in the index are scattered over many megabytes: rows go in
  // runs of kRun, each slot starting to load as its row is cleaned, and the
  // run's lookups follow once they have had time to arrive (a whole batch
  // ahead would be too far: the cleaning itself pushes them out of the cache).
  // A phone seen before is not stored again: the row shares the text stored
  // for the phone's first row, which the index keeps with the phone (reading
  // it back from that row, or from a list by group, would cost a cache miss a
  // row).
  void clean(const RowBatch& batch) {
    const size_t t = index_->telefono, f = index_->fecha;
    auto phone_of_row = [&](size_t row) { return table_.cell(row, t).text; };
    constexpr size_t kRun = 32;
    // The rows' texts (shared strings, mostly) lie all over the workbook's
    // text block: the cleaning reads the ends of each, so start loading them
    // a few rows ahead.
    constexpr size_t kTextsAhead = 8;
    for (size_t i = 0; i < std::min(kTextsAhead, batch.size()); ++i) batch.prefetch_texts(i);
    bool counted[kRun], has_phone[kRun];
    size_t phone_end[kRun];  // where each row's phone ends in run_phones_
    uint64_t sheet_row[kRun];  // the row's place among the data rows
    for (size_t i = 0; i < batch.size();) {
      const size_t first = table_.row_count();
      size_t n = 0;
      run_phones_.clear();
      for (; i < batch.size() && n < kRun; ++i) {
        if (i + kTextsAhead < batch.size()) batch.prefetch_texts(i + kTextsAhead);
        batch.row(i, row_);
        const uint64_t data_row = informe_.filas++;
        if (!limpiador_.limpiar(row_, scratch_)) {
          note_dropped(data_row);
          continue;
        }
        // The cleaning leaves the phone as text; a row shorter than the
        // headings has empty cells past its end.
        has_phone[n] = t < scratch_.size();
        const std::string_view phone = has_phone[n] ? scratch_[t].text : "";
        counted[n] = compra_cuenta(phone, f < scratch_.size() ? scratch_[f] : CellRef{});
        if (!counted[n]) {
          informe_.anotar(data_row, MotivoFila::kFechaIlegible,
                          f < row_.size() ? cell_text(row_[f]) : std::string(), phone);
        }
        sheet_row[n] = data_row;
        if (counted[n]) index_->phones.prefetch(phone);
        run_phones_.append(phone);
        phone_end[n] = run_phones_.size();
        if (has_phone[n]) scratch_[t] = CellRef{};  // stored below
        table_.append_row(scratch_);
        ++n;
      }
      size_t start = 0;
      for (size_t k = 0; k < n; ++k) {
        const std::string_view phone(run_phones_.data() + start, phone_end[k] - start);
        start = phone_end[k];
        const size_t row = first + k;
        // The index keeps, with each phone, the text stored for its first row
        // (zero until then: a stored text is never the zero word).
        const grupos::PhoneGroups::Found found =
            index_->add_noted_row(counted[k], phone, phone_of_row);
        if (counted[k]) note_phone(found.group, phone, sheet_row[k]);
        uint64_t* const stored_for_phone = found.note;
        if (!has_phone[k]) continue;
        if (stored_for_phone != nullptr && *stored_for_phone != 0) {
          table_.set_same_text(row, t, std::bit_cast<PurchaseTable::StoredText>(*stored_for_phone));
          continue;
        }
        const PurchaseTable::StoredText stored = table_.set_text(row, t, phone);
        if (stored_for_phone != nullptr) {
          *stored_for_phone = std::bit_cast<uint64_t>(stored);
        }
      }
    }
  }

  // A row the cleaning dropped: blank, or with values but no phone.
  void note_dropped(uint64_t data_row) {
    if (std::all_of(row_.begin(), row_.end(), is_empty)) {
      ++informe_.filas_vacias;
      return;
    }
    const size_t t = index_->telefono;
    informe_.anotar(data_row, MotivoFila::kSinTelefono,
                    t < row_.size() ? cell_text(row_[t]) : std::string(), {});
  }

  // Whether each phone can reach a chat is decided once, at its first row
  // (groups are numbered in order of first appearance).
  void note_phone(uint32_t group, std::string_view phone, uint64_t data_row) {
    if (group == valid_phone_.size()) {
      valid_phone_.push_back(chat_de_telefono_limpio(phone, chat_));
      if (!valid_phone_.back()) ++informe_.clientes_no_validos;
    }
    if (!valid_phone_[group]) informe_.anotar(data_row, MotivoFila::kTelefonoNoValido, phone, phone);
  }

  void hand_over() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queued_.size() < kQueued || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queued_.push_back(std::move(filling_));
    const bool wake = queued_.size() == kWakeAt;
    if (spare_.empty()) {
      filling_ = RowBatch(shared_texts_);
    } else {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    lock.unlock();
    if (wake) changed_.notify_all();
    if (!thread_.joinable()) thread_ = PooledThread([this] { run(); });
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return queued_.size() >= kWakeAt || finishing_ || stopping_; });
      // Once the rows are all in and cleaned the thread ends by itself, so
      // that joining it later does not wait for it to wake up.
      if (stopping_ || (finishing_ && queued_.empty())) return;
      RowBatch batch = std::move(queued_.front());
      queued_.pop_front();
      busy_ = true;
      lock.unlock();
      try {
        clean(batch);
        batch.clear();
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        busy_ = false;
        changed_.notify_all();
        return;
      }
      lock.lock();
      busy_ = false;
      spare_.push_back(std::move(batch));
      changed_.notify_all();
    }
  }

  // The thread's alone while it runs; the caller's once it has stopped.
  PurchaseTable table_;
  LimpiadorFilaCompra limpiador_;
  std::shared_ptr<grupos::PhoneIndex> index_;
  std::vector<CellRef> row_, scratch_;
  std::string run_phones_;
  InformeCarga informe_;
  std::vector<bool> valid_phone_;  // by phone group
  std::string chat_;
  // Memory faulted in ahead (see ready_memory): the caller's, but for
  // faulted_, which the faulting thread sets when done.
  std::vector<PurchaseTable::Room> rooms_;
  size_t next_room_ = 0;
  size_t cells_to_ready_ = 0;
  size_t cells_readied_ = 0;
  size_t rows_handed_ = 0;
  bool fault_beside_ = false;
  PooledThread faulting_;
  std::atomic<bool> faulted_{true};
  // Set before the thread starts, then only read.
  const SharedTextBlock shared_texts_;
  // The caller's alone.
  RowBatch filling_;
  // Shared, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RowBatch> queued_;
  std::vector<RowBatch> spare_;
  bool busy_ = false;
  bool finishing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  PooledThread thread_;
};

PurchaseTableBuilder::PurchaseTableBuilder(std::vector<std::string> headings,
                                           size_t expected_rows, SharedTextBlock shared_texts)
    : cleaner_(std::make_unique<Cleaner>(std::move(headings), expected_rows,
                                         std::move(shared_texts))) {}
PurchaseTableBuilder::PurchaseTableBuilder(PurchaseTableBuilder&&) noexcept = default;
PurchaseTableBuilder& PurchaseTableBuilder::operator=(PurchaseTableBuilder&&) noexcept = default;
PurchaseTableBuilder::~PurchaseTableBuilder() = default;

Result<PurchaseTableBuilder> PurchaseTableBuilder::start(std::vector<std::string> headings,
                                                         size_t expected_rows,
                                                         SharedTextBlock shared_texts) {
  Status check = verificar_columnas_requeridas(headings);
  if (!check) return check.error();
  return PurchaseTableBuilder(std::move(headings), expected_rows, std::move(shared_texts));
}

void PurchaseTableBuilder::add_row(std::span<const CellRef> cells) {
  cleaner_->add_row(cells);
}

PurchaseTable PurchaseTableBuilder::finish() && {
  return cleaner_->finish();
}

const InformeCarga& PurchaseTableBuilder::informe() const {
  return cleaner_->informe();
}

}  // namespace vt
