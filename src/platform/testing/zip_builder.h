// Test support: building zip archives and small xlsx packages in memory, so
// tests and tools can write exactly the parts (and the faults) they need.
// Header-only; links against libzip.
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vt::platform::testing {

struct ZipEntry {
  std::string name;
  std::string content;
  bool stored = false;  // true: not compressed
};

// The bytes of a zip archive holding `entries` in order.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (target == nullptr) throw std::runtime_error("zip_source_buffer_create");
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  for (const ZipEntry& entry : entries) {
    zip_source_t* data = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add " + entry.name);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string bytes;
  zip_stat_t info;
  if (zip_source_stat(target, &info) != 0 || zip_source_open(target) != 0) {
    throw std::runtime_error("zip_source_open");
  }
  bytes.resize(info.size);
  zip_int64_t n = zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  zip_source_free(target);
  if (n < 0 || static_cast<zip_uint64_t>(n) != info.size)
    throw std::runtime_error("zip_source_read");
  return bytes;
}

// The entries of a zip archive, in order.
inline std::vector<ZipEntry> read_zip(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) throw std::runtime_error("read_zip: not a zip archive");
  std::vector<ZipEntry> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    ZipEntry& entry = entries.emplace_back();
    entry.name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    char buffer[65536];
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) {
      entry.content.append(buffer, static_cast<size_t>(n));
    }
    zip_fclose(file);
  }
  zip_discard(archive);
  return entries;
}

// The content of entry `name` of a zip archive; empty when absent.
inline std::string zip_entry(const std::string& bytes, const std::string& name) {
  for (ZipEntry& entry : read_zip(bytes)) {
    if (entry.name == name) return entry.content;
  }
  return {};
}

// Replaces every occurrence of `from` by `to` (same length) in raw bytes:
// how tests make archives libzip refuses to write, like duplicate names.
inline std::string patch_bytes(std::string bytes, const std::string& from, const std::string& to) {
  if (from.size() != to.size()) throw std::invalid_argument("patch_bytes: lengths differ");
  for (size_t at = bytes.find(from); at != std::string::npos;
       at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
  }
  return bytes;
}

inline const char* const kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* const kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a small workbook. Empty optional parts are left out.
struct XlsxParts {
  std::string sheet_data = {};       // what goes inside <sheetData>
  std::string shared_strings = {};   // whole part, or empty
  std::string styles = {};           // whole part, or empty
  std::string workbook_pr = {};      // e.g. "<workbookPr date1904=\"1\"/>"
  std::string sheet = {};            // whole sheet part; overrides sheet_data
  std::vector<ZipEntry> extra = {};  // further entries
};

inline std::string sheet_xml(const std::string& sheet_data) {
  return std::string("<worksheet xmlns=\"") + kMainNamespace + "\"><sheetData>" + sheet_data +
         "</sheetData></worksheet>";
}

// A styles part whose cellXfs have these number formats, and the given
// custom formats ({id, code}).
inline std::string styles_xml(const std::vector<int>& xf_formats,
                              const std::vector<std::pair<int, std::string>>& custom = {}) {
  std::string xml = std::string("<styleSheet xmlns=\"") + kMainNamespace + "\">";
  if (!custom.empty()) {
    xml += "<numFmts>";
    for (const auto& [id, code] : custom) {
      xml += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
    }
    xml += "</numFmts>";
  }
  xml += "<cellXfs>";
  for (int id : xf_formats) xml += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
  return xml + "</cellXfs></styleSheet>";
}

// A cell holding an inline string.
inline std::string inline_cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

inline std::string shared_strings_xml(const std::vector<std::string>& items) {
  std::string xml = std::string("<sst xmlns=\"") + kMainNamespace + "\">";
  for (const std::string& item : items) xml += "<si><t>" + item + "</t></si>";
  return xml + "</sst>";
}

// A workbook with two sheets, "Compras" (from `parts`) first and "Notas"
// (one cell) second, stored under names that do not give their order away.
inline std::vector<ZipEntry> xlsx_entries(const XlsxParts& parts) {
  const std::string r = kRelationshipsNamespace;
  std::string workbook = std::string("<workbook xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" + r +
                         "\">" + parts.workbook_pr +
                         "<sheets><sheet name=\"Compras\" sheetId=\"2\" r:id=\"rId7\"/>"
                         "<sheet name=\"Notas\" sheetId=\"1\" r:id=\"rId3\"/></sheets></workbook>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId3\" Type=\"" +
      r +
      "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId7\" Type=\"" +
      r + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>";
  if (!parts.shared_strings.empty()) {
    rels +=
        "<Relationship Id=\"rId8\" Type=\"" + r + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  if (!parts.styles.empty()) {
    rels += "<Relationship Id=\"rId9\" Type=\"" + r + "/styles\" Target=\"/xl/styles.xml\"/>";
  }
  rels += "</Relationships>";
  std::vector<ZipEntry> entries = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           r +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "</Relationships>"},
      {"xl/workbook.xml", workbook},
      {"xl/_rels/workbook.xml.rels", rels},
      {"xl/worksheets/sheet1.xml", sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
                                             "Esta hoja no se lee</t></is></c></row>")},
      {"xl/worksheets/sheet2.xml", parts.sheet.empty() ? sheet_xml(parts.sheet_data) : parts.sheet},
  };
  if (!parts.shared_strings.empty())
    entries.push_back({"xl/sharedStrings.xml", parts.shared_strings});
  if (!parts.styles.empty()) entries.push_back({"xl/styles.xml", parts.styles});
  for (const ZipEntry& entry : parts.extra) entries.push_back(entry);
  return entries;
}

inline std::string make_xlsx(const XlsxParts& parts) {
  return make_zip(xlsx_entries(parts));
}

}  // namespace vt::platform::testing
