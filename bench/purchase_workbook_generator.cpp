/*
 * Builds a repeatable purchase workbook with libxlsxwriter: a heading row, then the requested
 * number of purchases. Each row draws a customer number, and the name, phone and mail are computed
 * from it, so drawing a number again gives another purchase by the same customer. The requested
 * string storage selects the library's memory mode, and rows are written top to bottom as that
 * mode needs.
 */
#include "purchase_workbook_generator.h"

#include <xlsxwriter.h>

#include <array>
#include <cstdio>

#include "platform/atomic_file.h"

namespace vt::bench {
namespace {

constexpr std::array<const char*, 16> kNombres = {
    "Ana",  "Luis",  "María José", "Óscar", "Ñusta",  "Carla",     "Pedro", "Rosa",
    "Juan", "Lucía", "Andrés",     "Sofía", "Camilo", "Valentina", "Mateo", "Isabel"};
constexpr std::array<const char*, 16> kApellidos = {
    "Gómez",    "Pérez",  "Ruiz",  "Muñoz",     "Díaz",   "Vélez",  "León",  "Rodríguez",
    "Martínez", "García", "López", "Hernández", "Castro", "Vargas", "Rojas", "Moreno"};

// A small, fast, deterministic generator (splitmix64).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    // The state moves only by this fixed step; the lines below scramble a copy, so the seed alone
    // fixes the sequence.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be zero.
  uint64_t below(uint64_t n) { return next() % n; }

 private:
  uint64_t state_;
};

Status write_rows(const std::string& path, const PurchaseWorkbookShape& shape) {
  lxw_workbook_options options = {};
  // In constant-memory mode the library writes strings inline and flushes each row once a later
  // one begins, so cells must arrive in row order.
  options.constant_memory = shape.strings == StringStorage::kInline ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  if (workbook == nullptr) return make_error("no se pudo crear " + path);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Compras");
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "dd/mm/yyyy hh:mm");

  const char* headings[] = {"Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra"};
  for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, headings[c], nullptr);

  Random random(shape.seed);
  // The added 1 keeps the modulus above zero for fewer than four rows; 1,000,000 rows give 250,001
  // possible customers.
  const uint64_t customers = static_cast<uint64_t>(shape.rows / 4 + 1);
  char phone[32], mail[96], day[16];
  for (int64_t r = 1; r <= shape.rows; ++r) {
    const uint64_t customer = random.below(customers);
    const char* nombre = kNombres[customer % kNombres.size()];
    // Dividing first changes the surname once per 16 customers: customer 35 gets name 3 and
    // surname 2, "Óscar Ruiz".
    const char* apellido = kApellidos[(customer / kNombres.size()) % kApellidos.size()];
    // Stays within ten digits, which the 3-3-4 grouping relies on: customer 2 gives 3000015838,
    // written "300 001 5838".
    const uint64_t number = 3000000000ULL + (customer * 7919ULL) % 999999999ULL;
    const auto row = static_cast<lxw_row_t>(r);
    worksheet_write_string(sheet, row, 0, nombre, nullptr);
    worksheet_write_string(sheet, row, 1, apellido, nullptr);
    // Chosen by customer, not row, so a customer's phone keeps one form across purchases.
    if (customer % 2 == 0) {
      std::snprintf(phone, sizeof phone, "%03llu %03llu %04llu",
                    static_cast<unsigned long long>(number / 10000000),
                    static_cast<unsigned long long>(number / 10000 % 1000),
                    static_cast<unsigned long long>(number % 10000));
      worksheet_write_string(sheet, row, 2, phone, nullptr);
    } else {
      worksheet_write_number(sheet, row, 2, static_cast<double>(number), nullptr);
    }
    std::snprintf(mail, sizeof mail, "cliente%llu@ejemplo.co",
                  static_cast<unsigned long long>(customer));
    worksheet_write_string(sheet, row, 3, mail, nullptr);
    // Purchases over two years from 2023-01-01 (serial 44927), at any minute.
    const double serial = 44927.0 + static_cast<double>(random.below(730)) +
                          static_cast<double>(random.below(1440)) / 1440.0;
    if (r % 2 == 0) {
      worksheet_write_number(sheet, row, 4, serial, date);
    } else {
      // Days stop at 28 so that the date exists in any month.
      lxw_datetime d = {2023,
                        1 + static_cast<int>(random.below(12)),
                        1 + static_cast<int>(random.below(28)),
                        0,
                        0,
                        0};
      std::snprintf(day, sizeof day, "%02d/%02d/%04d", d.day, d.month, d.year);
      worksheet_write_string(sheet, row, 4, day, nullptr);
    }
  }
  // Closing writes the file and also frees the workbook, even on failure.
  lxw_error closed = workbook_close(workbook);
  if (closed != LXW_NO_ERROR)
    return make_error(std::string("no se pudo escribir: ") + lxw_strerror(closed));
  return Ok{};
}

}  // namespace

// load_bench puts this word in the names of the workbooks it reuses, so changing it makes them be
// generated again.
const char* storage_name(StringStorage storage) {
  return storage == StringStorage::kShared ? "shared" : "inline";
}

Status write_purchase_workbook(const std::string& path, const PurchaseWorkbookShape& shape) {
  // Through a temporary file: benchmarks running side by side may share the
  // generated workbooks, and must never see one half written.
  return platform::write_file_atomically(
      path, [&](const std::string& temp) { return write_rows(temp, shape); });
}

}  // namespace vt::bench
