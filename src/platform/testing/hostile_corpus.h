// Test support: workbooks built to hurt a reader (zip bombs, entity tricks,
// huge declared sizes, broken XML, indexes out of range, ...), each with the
// error it must end in. Shared by the unit tests, the hostile-file check
// and the fuzzers' seeds. Header-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/zip_builder.h"

namespace vt::platform::testing {

// One file of the corpus with the outcome a reader must reach. The bytes are a whole file and may
// hold NULs, so they must be passed on with their length.
struct HostileCase {
  std::string name;
  std::string bytes;
  // A part of the error message the reader must give; empty when the file
  // must load (it only looks dangerous).
  std::string expected_error;
};

namespace hostile_detail {

// The smallest useful sheet content. It takes row 1, so cases that add data start at row 2.
inline std::string heading_row() {
  return "<row r=\"1\">" + inline_cell("A1", "Nombre") + inline_cell("B1", "Telefono") + "</row>";
}

// Letters that hardly compress, the same on every run.
inline std::string noise(size_t size) {
  std::string out(size, 'a');
  // The fixed seed makes a longer text begin with the shorter one. Poor compression matters: a
  // long text then trips the limit under test and not the one on expansion.
  uint32_t state = 12345;
  for (char& c : out) {
    // Unsigned arithmetic wraps modulo 2^32 by definition. The letter comes from the upper bits
    // because the low bits of such a generator repeat quickly.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  return out;
}

// Returns only the DOCTYPE; the caller must put &lol9; in the document body. Each level names the
// one below ten times, so lol9 would expand to 10^9 copies of "lol", about 3 GB, from a few
// hundred bytes.
inline std::string billion_laughs() {
  std::string dtd = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY lol" + std::to_string(i) + " \"";
    // The base entity has no digit, so level 1 refers to &lol; and level 2 to &lol1;.
    for (int j = 0; j < 10; ++j)
      dtd += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    dtd += "\">";
  }
  return dtd + "]>";
}

// Appends the lowest `bytes` bytes of the value, least significant first, as zip fields are
// stored. `bytes` must not exceed 8; 0x06054b50 in 4 bytes gives "PK\x05\x06".
inline void append_le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The archive with its end records replaced by zip64 ones that declare
// 2^36 entries.
inline std::string with_zip64_entry_count(const std::string& zip) {
  // The end record closes the archive, so the search runs from the back. The archive must have
  // one, since the offsets below are counted from it.
  const size_t end_record = zip.rfind(std::string("PK\x05\x06", 4));
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    // Reads from the highest byte down, which undoes the little-endian order.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(zip[at + i]);
    return v;
  };
  // The real size and offset of the central directory are kept, so that the entry count is the
  // only false statement.
  const uint64_t directory_size = u32(end_record + 12), directory_offset = u32(end_record + 16);
  std::string out = zip.substr(0, end_record);
  // The new record starts where the old end record stood; the locator needs this absolute offset.
  const uint64_t record64 = out.size();
  // 2^36 does not fit in 32 bits: cut to that width it would become 0.
  const uint64_t entries = uint64_t{1} << 36;
  append_le(out, 0x06064b50, 4);  // zip64 end of central directory record
  // The record's size leaves out its signature and this field itself: 2+2+4+4+8+8+8+8 = 44.
  append_le(out, 44, 8);
  append_le(out, 45, 2), append_le(out, 45, 2), append_le(out, 0, 4), append_le(out, 0, 4);
  append_le(out, entries, 8), append_le(out, entries, 8);
  append_le(out, directory_size, 8), append_le(out, directory_offset, 8);
  append_le(out, 0x07064b50, 4);  // its locator
  // Disk 0, the offset of the zip64 record, and one disk in total.
  append_le(out, 0, 4), append_le(out, record64, 8), append_le(out, 1, 4);
  append_le(out, 0x06054b50, 4);  // end of central directory, pointing at zip64
  // The first 4 bytes are two 16-bit disk numbers. Fields filled with ones tell a reader to take
  // the value from the zip64 record.
  append_le(out, 0, 4), append_le(out, 0xFFFF, 2), append_le(out, 0xFFFF, 2);
  append_le(out, 0xFFFFFFFF, 4), append_le(out, 0xFFFFFFFF, 4), append_le(out, 0, 2);
  return out;
}

// Calls `patch(record, field)` for the local and the central header of
// `part`, with the offset of the field the header keeps at `local_field`
// and `central_field`.
template <class Patch>
void patch_part_headers(std::string& zip, const std::string& part, size_t local_field,
                        size_t central_field, Patch patch) {
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1])
                                                                   << 8);
  };
  // Each signature is paired with the offset of the name length in its header: 26 in the local
  // one, 28 in the central one.
  const std::pair<std::string, size_t> records[] = {{std::string("PK\x03\x04", 4), 26},
                                                    {std::string("PK\x01\x02", 4), 28}};
  for (const auto& [signature, name_length_at] : records) {
    // The name follows the fixed fields, which take 30 bytes in a local header and 46 in a central
    // one.
    const size_t name_at = signature[2] == '\x03' ? 30 : 46;
    for (size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 1)) {
      // Checking the length as well keeps out longer names that merely begin with `part`, and
      // signature bytes that turn up by chance in compressed data.
      if (zip.compare(at + name_at, part.size(), part) != 0 ||
          u16(at + name_length_at) != part.size())
        continue;
      // The callback gets an absolute offset into the archive and must not change its length,
      // because the search goes on from `at`.
      patch(at + (signature[2] == '\x03' ? local_field : central_field));
    }
  }
}

// The archive with `part`'s declared CRC-32 changed in both its headers.
inline std::string with_wrong_crc(std::string zip, const std::string& part) {
  // The CRC-32 sits at 14 in the local header and 16 in the central one. Flipping the same bit in
  // both keeps them in agreement, so only the content contradicts them.
  patch_part_headers(zip, part, 14, 16,
                     [&](size_t at) { zip[at] = static_cast<char>(zip[at] ^ 1); });
  return zip;
}

// The archive with `part`'s compressed size halved in both its headers: its
// deflated data then stops short of the end of the stream.
inline std::string with_compressed_size_halved(std::string zip, const std::string& part) {
  // The compressed size sits at 18 and 20. No data is removed, so the offsets of the other parts
  // stay right.
  patch_part_headers(zip, part, 18, 20, [&](size_t at) {
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(zip[at + i]);
    size /= 2;
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(size >> (8 * i));
  });
  return zip;
}

// Swaps only the workbook part; the sheet and the relationships stay as xlsx_entries made them.
inline std::string with_workbook_part(const std::string& workbook) {
  std::vector<ZipEntry> entries = xlsx_entries({.sheet_data = heading_row()});
  for (ZipEntry& entry : entries) {
    if (entry.name == "xl/workbook.xml") entry.content = workbook;
  }
  return make_zip(entries);
}

}  // namespace hostile_detail

// Builds the whole list anew on each call. Most cases start from the same small workbook and break
// one thing, so that the expected message can only come from that defect. A new case should keep
// the rest of its file valid for the same reason.
inline std::vector<HostileCase> hostile_corpus() {
  // Must follow the reader's own limit: if that were raised past this value plus 4096, endless_tag
  // would no longer reach it.
  constexpr size_t kMaxPendingMarkupForTests = size_t{1} << 20;  // the reader's limit
  using namespace hostile_detail;
  std::vector<HostileCase> cases;
  const std::string sheet_part = "xl/worksheets/sheet2.xml";
  // A valid workbook, the base for cases that damage the finished bytes.
  const std::string fine = make_xlsx({.sheet_data = heading_row()});

  cases.push_back({"not_a_zip", "Nombre;Telefono\nAna;300\n", "no es un libro de Excel válido"});
  // The cut loses the end of the archive, and with it the record that locates the directory.
  cases.push_back(
      {"truncated_zip", fine.substr(0, fine.size() / 2), "no es un libro de Excel válido"});
  // A sound zip archive that is another kind of document.
  cases.push_back({"zip_without_workbook", make_zip({{"word/document.xml", "<document/>"}}),
                   "no es un libro de Excel válido"});
  {
    std::vector<ZipEntry> entries = xlsx_entries({.sheet_data = heading_row()});
    // These 1000 parts come on top of the workbook's own, which takes the total past the limit.
    for (int i = 0; i < 1000; ++i)
      entries.push_back({"xl/media/p" + std::to_string(i) + ".bin", "x"});
    cases.push_back({"too_many_entries", make_zip(entries), "demasiadas partes (más de 1000)"});
  }
  {
    XlsxParts parts{.sheet_data = heading_row()};
    parts.extra.push_back({"xl/workbook.xmZ", "<workbook/>"});
    cases.push_back({"duplicate_names",
                     patch_bytes(make_xlsx(parts), "xl/workbook.xmZ", "xl/workbook.xml"),
                     "dos partes con el mismo nombre: xl/workbook.xml"});
  }
  // Deflate shrinks 4 MiB of spaces about a thousandfold, far past the ratio of 100. Spaces
  // between elements are harmless XML, so nothing else is wrong.
  cases.push_back({"sheet_zip_bomb",
                   make_xlsx({.sheet_data = heading_row() + std::string(4 << 20, ' ')}),
                   "se expande más de 100 veces"});
  {
    // Here the bulk is well-formed content, repeated up to 4 MiB, in the shared strings part.
    std::string items;
    while (items.size() < (4u << 20)) items += "<si><t>Ana</t></si>";
    cases.push_back(
        {"shared_strings_zip_bomb",
         make_xlsx({.sheet_data = heading_row(), .shared_strings = "<sst>" + items + "</sst>"}),
         "se expande más de 100 veces"});
  }
  // The same entities go into three parts, as each must refuse the DOCTYPE by itself. The message
  // shows that reading stopped at the declaration, before any expansion.
  cases.push_back({"entity_expansion_in_workbook",
                   with_workbook_part(billion_laughs() + "<workbook><sheets/>&lol9;</workbook>"),
                   "declaración DOCTYPE no permitida"});
  cases.push_back({"entity_expansion_in_sheet",
                   make_xlsx({.sheet = billion_laughs() + "<worksheet><sheetData>" + heading_row() +
                                       "</sheetData>&lol9;</worksheet>"}),
                   "declaración DOCTYPE no permitida"});
  cases.push_back(
      {"entity_expansion_in_shared_strings",
       make_xlsx({.sheet_data = heading_row(),
                  .shared_strings = billion_laughs() + "<sst><si><t>&lol9;</t></si></sst>"}),
       "declaración DOCTYPE no permitida"});
  {
    std::string deep;
    // All 300 levels are closed again, so the XML is well formed and only its depth exceeds 256.
    for (int i = 0; i < 300; ++i) deep += "<x>";
    for (int i = 0; i < 300; ++i) deep += "</x>";
    cases.push_back({"deep_nesting_in_sheet",
                     make_xlsx({.sheet = "<worksheet><sheetData>" + heading_row() + "</sheetData>" +
                                         deep + "</worksheet>"}),
                     "anidamiento de más de 256 niveles"});
    cases.push_back({"deep_nesting_in_styles",
                     make_xlsx({.sheet_data = heading_row(),
                                .styles = "<styleSheet>" + deep + "</styleSheet>"}),
                     "anidamiento de más de 256 niveles"});
  }
  // The declared range spans 16,384 columns by 1,048,576 rows, about 17 thousand million cells,
  // yet one row exists. The file must load, so memory cannot be reserved from the declaration.
  cases.push_back({"huge_declared_dimension",
                   make_xlsx({.sheet = "<worksheet><dimension ref=\"A1:XFD1048576\"/><sheetData>" +
                                       heading_row() + "</sheetData></worksheet>"}),
                   ""});
  // The table claims 2^32 - 1 texts and holds one. Index 0 is valid, so the file must load.
  cases.push_back(
      {"huge_declared_counts",
       make_xlsx(
           {.sheet_data = heading_row() + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>",
            .shared_strings = "<sst count=\"4294967295\" uniqueCount=\"4294967295\">"
                              "<si><t>Ana</t></si></sst>"}),
       ""});
  // 40,000 letters exceed the 32,767 a cell may hold, and as noise they stay well under the
  // expansion limit.
  cases.push_back({"cell_text_too_long",
                   make_xlsx({.sheet_data = heading_row() + "<row r=\"2\">" +
                                            inline_cell("A2", noise(40000)) + "</row>"}),
                   "texto de celda de más de 32.767 caracteres"});
  // The sheet has only its heading row, so the limit must apply while the table is read, not when
  // a cell uses the text.
  cases.push_back({"shared_string_too_long",
                   make_xlsx({.sheet_data = heading_row(),
                              .shared_strings = "<sst><si><t>" + noise(40000) + "</t></si></sst>"}),
                   "texto de celda de más de 32.767 caracteres"});
  // The table has two texts, so the valid indexes are 0 and 1.
  cases.push_back({"shared_string_index_out_of_range",
                   make_xlsx({.sheet_data = heading_row() +
                                            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c></row>",
                              .shared_strings = shared_strings_xml({"Ana", "Luis"})}),
                   "índice de texto compartido fuera de rango (7)"});
  // Without a table even index 0 is out of range.
  cases.push_back({"shared_string_without_table",
                   make_xlsx({.sheet_data = heading_row() +
                                            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>"}),
                   "índice de texto compartido fuera de rango (0)"});
  cases.push_back({"style_index_out_of_range",
                   make_xlsx({.sheet_data = heading_row() +
                                            "<row r=\"2\"><c r=\"A2\" s=\"99\"><v>1</v></c></row>",
                              .styles = styles_xml({0, 14})}),
                   "índice de estilo fuera de rango (99)"});
  // XFD is column 24*676 + 6*26 + 4 = 16,384, the last one; XFE is the next.
  cases.push_back({"column_beyond_xfd",
                   make_xlsx({.sheet_data = heading_row() + "<row r=\"2\">" +
                                            inline_cell("XFE2", "x") + "</row>"}),
                   "columna fuera de rango (más allá de XFD)"});
  // So many letters overflow even a 64-bit column number, which could wrap back into the valid
  // range unless the limit is checked letter by letter.
  cases.push_back(
      {"column_reference_overlong",
       make_xlsx({.sheet_data = heading_row() + "<row r=\"2\">" +
                                inline_cell("AAAAAAAAAAAAAAAAAAAAAAAA2", "x") + "</row>"}),
       "columna fuera de rango (más allá de XFD)"});
  // The last valid row is 1,048,576, so this is the first one beyond it.
  cases.push_back({"row_beyond_limit",
                   make_xlsx({.sheet_data = heading_row() + "<row r=\"1048577\">" +
                                            inline_cell("A1048577", "x") + "</row>"}),
                   "fila fuera de rango"});
  cases.push_back(
      {"mismatched_tags",
       make_xlsx(
           {.sheet =
                "<worksheet>\n<sheetData>\n<row r=\"1\"></c></row>\n</sheetData>\n</worksheet>"}),
       "parte dañada: " + sheet_part +
           " (línea 3): etiqueta de cierre </c> no corresponde a <row>"});
  // The part ends inside an attribute value, so the error can only show when the input is
  // finished.
  cases.push_back(
      {"unterminated_sheet",
       make_xlsx({.sheet = "<worksheet><sheetData>" + heading_row() + "<row r=\"2\"><c r=\"A2"}),
       "parte dañada: " + sheet_part + " (línea 1): etiqueta sin terminar"});
  // Noise holds only letters, so neither the quote nor the tag ever closes, and the pending markup
  // grows 4096 bytes past the limit.
  cases.push_back({"endless_tag",
                   make_xlsx({.sheet = "<worksheet><sheetData>" + heading_row() + "<row r=\"" +
                                       noise(kMaxPendingMarkupForTests + 4096)}),
                   "marca sin terminar de más de 1 MiB"});
  // The syntax is right, but the value lies far beyond the largest double, about 1.8e308.
  cases.push_back({"bad_number",
                   make_xlsx({.sheet_data = heading_row() +
                                            "<row r=\"2\"><c r=\"A2\"><v>1e99999</v></c></row>"}),
                   "número no válido"});
  cases.push_back({"no_sheets", with_workbook_part("<workbook><sheets/></workbook>"),
                   "el libro no tiene ninguna hoja"});
  {
    std::vector<ZipEntry> entries = xlsx_entries({.sheet_data = heading_row()});
    // The workbook still refers to the sheet; only the part itself is gone.
    std::erase_if(entries, [&](const ZipEntry& e) { return e.name == sheet_part; });
    cases.push_back({"missing_sheet_part", make_zip(entries), "falta la parte " + sheet_part});
  }
  {
    std::vector<ZipEntry> entries = xlsx_entries({.sheet_data = heading_row()});
    for (ZipEntry& entry : entries) {
      if (entry.name == "xl/_rels/workbook.xml.rels") {
        const std::string target = "worksheets/sheet2.xml";
        // Targets are relative to xl/, so the first ".." reaches the package root and the next
        // ones would leave it.
        entry.content.replace(entry.content.find(target), target.size(), "../../../etc/passwd");
      }
    }
    cases.push_back({"part_path_climbs_out", make_zip(entries), "ruta de parte no válida"});
  }
  {
    // Stored, so that changing a byte of the part breaks its checksum.
    std::vector<ZipEntry> entries = xlsx_entries({.sheet_data = heading_row()});
    for (ZipEntry& entry : entries) entry.stored = true;
    // One letter changes, the length stays and the XML remains well formed, so only the checksum
    // can reveal it.
    cases.push_back({"wrong_checksum", patch_bytes(make_zip(entries), "Telefono", "Telefone"),
                     "suma de comprobación incorrecta"});
  }
  {
    // Deflated parts (the usual kind) are inflated and checked apart from
    // stored ones: a wrong checksum, and data that stops short.
    std::string rows;
    // Rows 2 to 399 give the part some bulk. noise starts from its seed on each call, so they all
    // carry the same 40 letters.
    for (int r = 2; r < 400; ++r) {
      rows += "<row r=\"" + std::to_string(r) + "\">" +
              inline_cell("A" + std::to_string(r), noise(40)) + "</row>";
    }
    const std::string deflated = make_xlsx({.sheet_data = heading_row() + rows});
    cases.push_back({"wrong_checksum_deflated", with_wrong_crc(deflated, sheet_part),
                     "suma de comprobación incorrecta"});
    cases.push_back({"deflated_part_cut_short", with_compressed_size_halved(deflated, sheet_part),
                     "no se pudo descomprimir"});
  }
  {
    // End-of-directory record patched to declare 65,535 entries.
    std::string bytes = fine;
    const size_t end_record = bytes.rfind(std::string("PK\x05\x06", 4));
    // Bytes 8 and 9 count the entries on this disk, 10 and 11 those in total. Both become 65,535
    // while the directory keeps its few real entries.
    bytes[end_record + 8] = bytes[end_record + 9] = bytes[end_record + 10] =
        bytes[end_record + 11] = '\xFF';
    cases.push_back({"declared_entry_count_huge", bytes, "no es un libro de Excel válido"});
    cases.push_back({"zip64_declared_entry_count_huge", with_zip64_entry_count(fine),
                     "no es un libro de Excel válido"});
  }
  {
    // An encrypted workbook is no zip archive but a compound file with a stream named
    // EncryptedPackage. This is just one 512-byte block with the signature and that name, enough
    // to be recognized but not opened.
    std::string compound(512, '\0');
    compound.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    const std::string name = "EncryptedPackage";
    // Stream names are UTF-16, so each letter takes two bytes and the zero already there serves as
    // its upper half: "E" at 128, "n" at 130.
    for (size_t i = 0; i < name.size(); ++i) compound[128 + 2 * i] = name[i];
    cases.push_back({"password_protected", compound, "cifrado"});
  }
  return cases;
}

}  // namespace vt::platform::testing
