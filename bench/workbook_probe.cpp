// A tiny command around the workbook reader, for scripts/hostile-check:
//   workbook_probe FILE                   reads FILE: "ok: N filas" or "error: ..."
//   workbook_probe --write-hostile DIR    writes the hostile corpus into DIR,
//                                         one NAME.xlsx per case, and NAME.expected
//                                         with the error it must give ("" = loads),
//                                         plus a zip bomb whose sheet inflates to 1 GiB
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/hostile_corpus.h"
#include "platform/workbook.h"

namespace {

// A zip source that produces `prefix`, then `size` blanks, then `suffix`,
// without ever holding the blanks: how a 1 GiB part is packed in a few seconds
// and little memory.
struct BlankSource {
  std::string prefix, suffix;
  uint64_t size;
  // Offset in the whole stream (prefix, blanks and suffix together), kept between reads because
  // libzip asks for the part in chunks.
  uint64_t position = 0;

  // libzip calls this for each step of using the source; `state` is the BlankSource given to
  // zip_source_function.
  static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    auto* self = static_cast<BlankSource*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        // Rewinds, so that opening the source again produces the same bytes from the start.
        self->position = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return self->read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        // zip_stat_init marks no field as valid, so no size is announced and the end is found by
        // reading until 0 bytes come back.
        zip_stat_init(st);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
      case ZIP_SOURCE_FREE:
        // Nothing to release: the object belongs to write_large_bomb, not to libzip.
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // Seeking is not listed, so the data can only be read forwards. The -1 ends the argument
        // list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        return -1;
    }
  }

  zip_int64_t read(char* out, zip_uint64_t length) {
    const uint64_t total = prefix.size() + size + suffix.size();
    zip_uint64_t n = 0;
    // Stops at a full buffer or at the end of the stream; a call made at the end returns 0, which
    // libzip takes as end of data. With a prefix of 10, 5 blanks and a suffix of 3, positions 0 to
    // 9 are prefix, 10 to 14 blanks, and position 15 is suffix[15 - 10 - 5], its first byte.
    for (; n < length && position < total; ++n, ++position) {
      if (position < prefix.size()) {
        out[n] = prefix[position];
      } else if (position < prefix.size() + size) {
        out[n] = ' ';
      } else {
        out[n] = suffix[position - prefix.size() - size];
      }
    }
    return static_cast<zip_int64_t>(n);
  }
};

void write_large_bomb(const std::string& folder) {
  using namespace vt::platform::testing;
  const std::string path = folder + "/sheet_zip_bomb_1gib.xlsx";
  std::vector<ZipEntry> entries =
      xlsx_entries({.sheet_data = "<row r=\"1\">" + inline_cell("A1", "Nombre") +
                                  inline_cell("B1", "Telefono") + "</row>"});
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // Declared outside the loop because libzip reads its sources only in zip_close: the callback's
  // state must still exist then. The same holds for `entries`, whose contents zip_source_buffer
  // uses without copying.
  BlankSource blanks;
  for (const ZipEntry& entry : entries) {
    zip_source_t* source;
    if (entry.name == "xl/worksheets/sheet2.xml") {
      // The blanks go in just before the closing tag, after the heading row, so the sheet stays
      // well-formed XML: 1,073,741,824 blanks between two elements.
      const size_t cut = entry.content.find("</sheetData>");
      blanks = {entry.content.substr(0, cut), entry.content.substr(cut), uint64_t{1} << 30};
      source = zip_source_function(archive, BlankSource::callback, &blanks);
    } else {
      source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    }
    zip_file_add(archive, entry.name.c_str(), source, 0);
  }
  // The compression happens here, with the blanks produced as they are packed.
  zip_close(archive);
  std::ofstream(folder + "/sheet_zip_bomb_1gib.expected") << "se expande más de 100 veces";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vt::platform;
  if (argc == 3 && std::string(argv[1]) == "--write-hostile") {
    std::filesystem::create_directories(argv[2]);
    for (const testing::HostileCase& c : testing::hostile_corpus()) {
      const std::string base = std::string(argv[2]) + "/" + c.name;
      // The temporary stream is closed at the end of the statement, so each file is complete
      // before the next is opened.
      std::ofstream(base + ".xlsx", std::ios::binary) << c.bytes;
      std::ofstream(base + ".expected", std::ios::binary) << c.expected_error;
    }
    write_large_bomb(argv[2]);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "uso: workbook_probe ARCHIVO | --write-hostile CARPETA\n");
    return 2;
  }
  size_t rows = 0;
  SheetCallbacks callbacks;
  callbacks.on_headings = [](const std::vector<std::string>&) { return true; };
  // The heading row goes to on_headings, so the count covers the rows below it.
  callbacks.on_row = [&rows](std::span<const vt::CellRef>) { ++rows; };
  vt::Status read = read_first_sheet(argv[1], callbacks);
  if (!read) {
    // Failures are printed on stdout like successes, so a script reads one stream; the exit code
    // tells them apart (0 read, 1 rejected, 2 wrong usage).
    std::printf("error: %s\n", read.error().message.c_str());
    return 1;
  }
  std::printf("ok: %zu filas\n", rows);
  return 0;
}
