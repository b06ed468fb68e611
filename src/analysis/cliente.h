// The customer record: one per distinct cleaned phone text, built from the
// purchases, then scored and segmented.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/compact_text.h"
#include "base/datetime.h"

namespace vt {

// The four segments, in the order in which they are listed, selected and drawn.
enum class Segmento : uint8_t { kActivos = 0, kRecurrentes = 1, kInactivos = 2, kPremium = 3 };
inline constexpr std::array<Segmento, 4> kSegmentos = {Segmento::kActivos, Segmento::kRecurrentes,
                                                       Segmento::kInactivos, Segmento::kPremium};

// "Activos", "Recurrentes", "Inactivos", "Premium".
std::string_view segmento_nombre(Segmento s);
// "activos", "recurrentes", "inactivos", "premium".
std::string_view segmento_clave(Segmento s);
// The segment of a name ("Activos") or key ("activos"), compared without case.
std::optional<Segmento> segmento_de_texto(std::string_view text);

inline constexpr size_t indice(Segmento s) { return static_cast<size_t>(s); }

enum class Consistencia : uint8_t { kBaja, kMedia, kAlta };
std::string_view consistencia_texto(Consistencia c);  // "Baja", "Media", "Alta"

// Fields in the order of the record, but for the one-byte fields, which are
// gathered at the end so that they pack: a workbook can make a quarter of a
// million records, and their width is memory the load writes. `Segmento` and
// `ScoreRFM` are meaningful only once the table is segmented
// (CustomerTable::segmentado).
struct Cliente {
  CompactText Telefono;
  CompactText NombreCompleto;
  CompactText Nombre;
  CompactText Apellido;
  CompactText Correo;
  int64_t NumCompras = 0;
  DateTime PrimeraCompra;
  DateTime UltimaCompra;
  int64_t RecenciaDias = 0;
  int64_t AntiguedadDias = 0;
  double FrecuenciaDias = 0;
  double DesviacionFrecuencia = 0;
  double ComprasPorAno = 0;
  double TasaMensual = 0;
  int64_t PeriodoActividadDias = 0;
  int64_t Compras90Dias = 0;
  int64_t Compras180Dias = 0;
  int16_t ScoreRFM = 0;  // 0-100
  Consistencia Consistencia_ = Consistencia::kBaja;  // the record's `Consistencia`
  bool EsNuevo = false;
  bool EsClienteFrecuente = false;
  bool EsClienteConsistente = false;
  Segmento Segmento_ = Segmento::kInactivos;  // the record's `Segmento`
};

// The customer table: rows in ascending byte order of `Telefono`.
struct CustomerTable {
  std::vector<Cliente> rows;
  bool segmentado = false;  // `Segmento` and `ScoreRFM` hold values

  CustomerTable() = default;
  // A copy's records land in huge-page memory where the system offers it:
  // copying a quarter of a million records into fresh 4 KiB pages would
  // otherwise pay a page fault every 21 records.
  CustomerTable(const CustomerTable& other);
  CustomerTable& operator=(const CustomerTable& other);
  CustomerTable(CustomerTable&&) noexcept = default;
  CustomerTable& operator=(CustomerTable&&) noexcept = default;

  bool empty() const { return rows.empty(); }
  size_t size() const { return rows.size(); }
};

}  // namespace vt
