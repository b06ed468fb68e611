// Writes the seed corpora of the fuzz targets:
//   make_fuzz_seeds FIXTURES_DIR TESTDATA_DIR RAW_SEEDS_DIR PARTS_SEEDS_DIR BIFF_SEEDS_DIR
// Raw seeds are whole workbooks (the fixtures and the twin workbooks of
// src/platform/testdata, .xls ones included, small workbooks like the tests
// build, the hostile corpus); part seeds are the same workbooks' XML parts in
// xlsx_parts_fuzzer's input format; BIFF seeds are the workbook streams of
// the .xls files and of small streams like the tests build.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "parts_input.h"
#include "platform/compound_file.h"
#include "platform/testing/biff_builder.h"
#include "platform/testing/hostile_corpus.h"
#include "platform/testing/zip_builder.h"

namespace fs = std::filesystem;
using namespace vt::platform;

namespace {

// 262,144 bytes. Applied to the hostile cases only; fixtures and the small workbooks are written
// whatever their size.
constexpr size_t kLargestSeed = 256 * 1024;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string zip_part(zip_t* archive, const char* name) {
  zip_file_t* file = zip_fopen(archive, name, 0);
  if (file == nullptr) return {};
  std::string content;
  char buffer[65536];
  // zip_fread returns 0 at the end and -1 on an error; both end the loop, and what was read before
  // is kept.
  for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) content.append(buffer, n);
  zip_fclose(file);
  return content;
}

// The parts of a fixture workbook, all of whose first sheets are sheet1.xml.
std::string fixture_parts(const fs::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // An archive that does not open gives an empty text, which main still writes as a parts seed.
  if (archive == nullptr) return {};
  std::string workbook = zip_part(archive, "xl/workbook.xml");
  size_t pr = workbook.find("<workbookPr");
  // Keeps only the element's opening tag, both brackets included: for <workbookPr/> the '>' is 12
  // characters after `pr`, so 13 are copied. A workbook without the element contributes an empty
  // fourth part.
  std::string workbook_pr =
      pr == std::string::npos ? "" : workbook.substr(pr, workbook.find('>', pr) - pr + 1);
  // The order is sheet, shared strings, styles, workbookPr. The small workbooks in main are joined
  // in the same order, and the two must stay alike.
  std::string joined = fuzzing::join_parts({zip_part(archive, "xl/worksheets/sheet1.xml"),
                                            zip_part(archive, "xl/sharedStrings.xml"),
                                            zip_part(archive, "xl/styles.xml"), workbook_pr});
  zip_discard(archive);
  return joined;
}

std::vector<std::pair<std::string, testing::XlsxParts>> small_workbooks() {
  const std::string headings =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>UltimaCompra</t></is></c></row>";
  // Cells refer to these texts by position: the headings use 0 and 1, row 2 uses 2. The third text
  // carries an XML entity and an _x000D_ escape, so decoding is exercised too.
  const std::string strings =
      testing::shared_strings_xml({"Nombre", "Telefono", "Ana &amp; Luis_x000D_"});
  // The same three positions as `strings`, so the rows fit either table. Here "Telefono" is split
  // into two runs and followed by a phonetic text, and the blanks around "Ana" are marked as
  // preserved.
  const std::string rich =
      "<sst><si><t>Nombre</t></si><si><r><t>Tele</t></r><r><rPr><b/></rPr><t>fono</t></r>"
      "<rPh><t>x</t></rPh></si><si><t xml:space=\"preserve\"> Ana </t></si></sst>";
  // A cell's s attribute is an index into the first list, not a format id: s="2" picks 164, the
  // custom date. Format 165 is a number whose colour name contains a "d", a letter that also
  // occurs in date formats.
  const std::string styles =
      testing::styles_xml({0, 14, 164, 165}, {{164, "dd/mm/yyyy hh:mm"}, {165, "[Red]0.00"}});
  // Covers the irregular layouts: row 3 is skipped, some cells and the last row carry no reference
  // of their own, and D5 lies beyond the three headings. Serial 45387.604166666664 is 5 April
  // 2024, 14:30, in the 1900 date system.
  const std::string rows =
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>3001234567</v></c>"
      "<c r=\"C2\" s=\"2\"><v>45387.604166666664</v></c></row>"
      "<row r=\"4\"><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c "
      "t=\"str\"><f>A1</f><v>x</v></c>"
      "<c t=\"d\"><v>2024-03-05T14:30:00</v></c></row>"
      "<row><c r=\"C5\" s=\"1\"><v>45292</v></c><c r=\"D5\" s=\"3\"><v>1.5</v></c></row>";
  // The three share their cells and differ in one part each. With date1904 the same serials mean
  // dates 1462 days later, so 45387 becomes 6 April 2028.
  return {
      {"shared_strings",
       {.sheet_data = headings + rows, .shared_strings = strings, .styles = styles}},
      {"rich_text", {.sheet_data = headings + rows, .shared_strings = rich, .styles = styles}},
      {"date1904",
       {.sheet_data = headings + rows,
        .shared_strings = strings,
        .styles = styles,
        .workbook_pr = "<workbookPr date1904=\"1\"/>"}},
  };
}

// Small workbook streams: each kind of cell record, a text continued over
// records, the 1904 system.
std::vector<std::pair<std::string, std::string>> small_streams() {
  namespace b = testing::biff;
  // The third shared text is announced as 6 characters but only "Tel" fits the first record, in
  // 8-bit form. The continuation starts with its own flag byte, 1 for 16-bit characters, and
  // brings the remaining three.
  const std::string globals = b::format(164, "dd/mm/yyyy hh:mm") + b::standard_xfs({14, 164}) +
                              b::record(0x00FC, b::sst_head(3) + b::text8("Nombre") +
                                                    b::text8("Telefono") + b::le16(6) + '\0' + "Tel") +
                              b::continued('\x01' + b::chars16(u"\u00E9fn"));
  // RK values keep flags in their two low bits: 2 marks an integer and 1 a division by 100. So
  // 12345 << 2 | 2 is 12345, and 8 << 2 | 3 is 0.08. The text result of the formula in row 3 is in
  // the string record right after it, so these two must stay adjacent. Record 0x00BD packs two RK
  // cells of row 6, columns 0 to 1. The last cell uses the continued text.
  const std::string cells =
      b::label_sst(0, 0, 0) + b::label_sst(0, 1, 1) + b::label(1, 0, b::text16(u"G\u00F3mez")) +
      b::rk(1, 1, 12345u << 2 | 2) + b::number(2, 0, 45292, 16) + b::number(2, 1, 45387.6, 17) +
      b::formula(3, 0, b::special_result(0)) + b::string_result(b::text8("3130792440")) +
      b::formula(3, 1, b::number_result(3128807290.0)) + b::boolerr(4, 0, 1, false) +
      b::boolerr(4, 1, 0x2A, true) + b::formula(5, 0, b::special_result(1, 1)) +
      b::record(0x00BD, b::le16(6) + b::le16(0) + b::le16(15) + b::le32(7u << 2 | 2) + b::le16(15) +
                            b::le32(8u << 2 | 3) + b::le16(1)) +
      b::blank(7, 0) + b::label_sst(8, 1, 2);
  return {{"cells", b::workbook(globals, cells)},
          {"date1904", b::workbook(b::record(0x0022, b::le16(1)) + globals, cells)}};
}

void write_biff_seeds(const fs::path& dir, const fs::path& xls_file) {
  // A file from which no workbook stream can be read simply adds no seed. The seed keeps the .xls
  // name although it holds the bare stream without its container.
  if (std::optional<std::string> stream = read_workbook_stream(read_file(xls_file))) {
    write_file(dir / xls_file.filename(), *stream);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Five folders plus the program name.
  if (argc != 6) {
    std::cerr << "uso: make_fuzz_seeds FIXTURES_DIR TESTDATA_DIR RAW_SEEDS_DIR PARTS_SEEDS_DIR "
                 "BIFF_SEEDS_DIR\n";
    return 2;
  }
  const fs::path raw = argv[3], parts = argv[4], biff = argv[5];
  fs::create_directories(raw);
  fs::create_directories(parts);
  fs::create_directories(biff);
  // Both folders write into the same targets, so a file in the second replaces a seed of the same
  // name from the first.
  for (const fs::path folder : {argv[1], argv[2]}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".xls") {
        write_file(raw / name, read_file(entry.path()));
        write_biff_seeds(biff, entry.path());
      }
      // The extension is compared exactly, in lower case, and subfolders are not entered; other
      // files are skipped.
      if (entry.path().extension() != ".xlsx") continue;
      write_file(raw / name, read_file(entry.path()));
      write_file(parts / name, fixture_parts(entry.path()));
    }
  }
  for (const auto& [name, stream] : small_streams()) write_file(biff / name, stream);
  // Each small workbook is written twice: zipped for the raw corpus and as joined parts, so both
  // fuzzers start from the same content.
  for (const auto& [name, workbook] : small_workbooks()) {
    write_file(raw / name, testing::make_xlsx(workbook));
    write_file(parts / name, fuzzing::join_parts({testing::sheet_xml(workbook.sheet_data),
                                                  workbook.shared_strings, workbook.styles,
                                                  workbook.workbook_pr}));
  }
  for (const testing::HostileCase& c : testing::hostile_corpus()) {
    // The prefix keeps these names apart from the small workbooks. They go to the raw corpus only,
    // and cases above kLargestSeed are left out.
    if (c.bytes.size() <= kLargestSeed) write_file(raw / ("hostile_" + c.name), c.bytes);
  }
  return 0;
}
