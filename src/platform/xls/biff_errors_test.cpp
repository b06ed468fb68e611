// Malformed .xls workbook streams end in an error that says what was wrong
// and, for a damaged record, where it starts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/biff_builder.h"
#include "platform/workbook.h"
#include "platform/xls_reader.h"
#include "platform/xlsx/cell_values.h"

namespace vt::platform {
namespace {

namespace b = testing::biff;

std::string biff_read_error(const std::string& stream) {
  SheetCallbacks callbacks;
  callbacks.on_headings = [](const std::vector<std::string>&) { return true; };
  callbacks.on_row = [](std::span<const CellRef>) {};
  Status read = read_biff_first_sheet(stream, callbacks);
  return read ? "" : read.error().message;
}

const std::string kErrorGlobals = b::standard_xfs() + b::record(0x00FC, b::sst_head(1) + b::text8("Telefono"));

std::string with_sheet(const std::string& cells) {
  return b::workbook(kErrorGlobals, b::label_sst(0, 0, 0) + cells);
}

TEST(XlsErrors, DamagedCellRecordsNameTheirPlace) {
  const std::string bad = b::label_sst(1, 0, 5);
  const std::string stream = with_sheet(bad);
  EXPECT_EQ(biff_read_error(stream), "parte dañada: Workbook (registro en el byte " +
                                         std::to_string(stream.find(bad)) +
                                         "): índice de texto compartido fuera de rango (5)");
  struct Case {
    std::string cells;
    const char* error;
  } cases[] = {
      {b::number(1, 16384, 1), "columna fuera de rango (más allá de XFD)"},
      {b::number(1, 0, 1, 99), "índice de estilo fuera de rango (99)"},
      {b::number(2, 0, 1) + b::number(1, 0, 1), "celda de la fila 2 después de la fila 3"},
      {b::formula(1, 0, b::special_result(0)) + b::number(1, 1, 2), "falta el texto (registro STRING)"},
      {b::formula(1, 0, b::special_result(0)), "falta el texto (registro STRING)"},
      {b::formula(1, 0, b::special_result(7)), "resultado de fórmula de tipo desconocido"},
      {b::record(0x00BD, b::le16(1) + b::le16(0) + b::le16(15) + b::le32(2) + b::le16(5)),
       "registro MULRK no válido"},
      {b::boolerr(1, 0, 0x99, true), "código de error no válido (153)"},
      {b::boolerr(1, 0, 2, false), "valor lógico no válido"},
      {b::number(1, 0, std::nan("")), "número no válido"},
      {b::number(1, 0, INFINITY), "número no válido"},
      {b::label(1, 0, b::le16(40000) + '\0' + std::string(40000, 'a')), xlsx::kCellTooLong},
      {b::label(1, 0, b::text16(u"\xD800x")), "texto con codificación UTF-16 no válida"},
      {b::label(1, 0, b::le16(10) + '\0' + "abc"), "texto cortado"},
      {b::label(1, 0, b::le16(2) + '\x01' + "abc"), "texto cortado"},  // half a character
      {b::record(0x0203, "abc"), "registro de celda demasiado corto"},
      {b::record(0x00FD, "abcdefghi"), "registro de celda demasiado corto"},
  };
  for (const Case& c : cases) {
    const std::string error = biff_read_error(with_sheet(c.cells));
    EXPECT_NE(error.find("parte dañada: Workbook (registro en el byte "), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(XlsErrors, StreamsCutShortOrOfAnotherKind) {
  const std::string whole = with_sheet(b::number(1, 0, 1));
  const std::string sheet_start = b::bof(0x0010);
  std::string far_sheet = whole;
  far_sheet[far_sheet.find("Hoja1") - 5] = '\x7F';  // the BOUNDSHEET's offset, past the stream
  std::string chart_first = whole;
  chart_first[chart_first.rfind(sheet_start) + 6] = '\x20';
  struct Case {
    std::string stream;
    const char* error;
  } cases[] = {
      {"", "el archivo no es un libro de Excel válido"},
      {"hola, no soy un libro", "el archivo no es un libro de Excel válido"},
      {b::bof(0x0005, 0x0500) + b::eof(), "el libro está en el formato de Excel 5.0/95, que no se puede leer"},
      {b::bof(0x0005) + b::record(0x002F, std::string(54, '\0')) + b::eof(), "el libro está cifrado"},
      {b::bof(0x0005) + b::eof(), "el libro no tiene ninguna hoja"},
      {b::bof(0x0005) + kErrorGlobals, "faltan los datos del libro"},
      {whole.substr(0, whole.size() - 2), "registro cortado al final"},
      {whole.substr(0, whole.size() - 4), "la hoja termina sin su registro EOF"},
      {whole.substr(0, whole.size() - 6), "registro cortado al final"},
      {far_sheet, "la primera hoja no empieza donde el libro dice"},
      {chart_first, "la primera hoja del libro es un gráfico"},
      {b::workbook(b::record(0x00FC, b::sst_head(1) + b::le16(10) + '\0' + "abc"), ""),
       "texto compartido 0: texto cortado"},
      {b::workbook(b::record(0x00FC, b::sst_head(0)) + b::record(0x00FC, b::sst_head(0)), ""),
       "dos tablas de textos compartidos"},
      {b::workbook(b::record(0x00E0, "ab"), ""), "registro XF demasiado corto"},
  };
  for (const Case& c : cases) {
    const std::string error = biff_read_error(c.stream);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " <- " << error;
  }
}

// The files that fuzzing found to hurt the reader this one replaced.
TEST(XlsErrors, HostileFilesEndInAClearError) {
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"freexl_heap_overread.xls",
       "parte dañada: Workbook (registro en el byte 392): formato de número: texto cortado"},
      {"freexl_iconv_stack_overread.xls", "el archivo no es un libro de Excel válido"},
      {"freexl_leak.xls", "parte dañada: Workbook (registro en el byte 2440): registro cortado al final"},
  };
  for (const Case& c : cases) {
    SheetCallbacks callbacks;
    callbacks.on_headings = [](const std::vector<std::string>&) { return true; };
    callbacks.on_row = [](std::span<const CellRef>) {};
    Status read = read_first_sheet(std::string(VT_FIXTURES_DIR) + "/xls-hostile/" + c.file, callbacks);
    ASSERT_FALSE(read) << c.file;
    EXPECT_EQ(read.error().message, c.error);
  }
}

}  // namespace
}  // namespace vt::platform
