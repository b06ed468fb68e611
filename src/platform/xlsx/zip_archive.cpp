/*
 * Opens a zip archive from disk or memory with libzip, indexes its entry names and gives out
 * readers for single entries. Both ways of opening end in take(), and an index from find() is what
 * open_part() needs to create a PartReader. Deflated entries are fetched compressed and inflated
 * with ISA-L, while the rest are decompressed by libzip. Either way read() counts the output and
 * refuses an excessive expansion. A reader draws on the open archive, which must stay alive while
 * it is read.
 */
#include "platform/xlsx/zip_archive.h"

#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/system_error_text.h"
#include "platform/xlsx/read_errors.h"

namespace vt::platform::xlsx {
namespace {

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string fold_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Only failures to reach or read the file carry a system message; apart from lack of memory, the
// rest mean the data is not a usable zip. The caller still owns `error` and has to finish it.
Error open_error(const std::string& path, zip_error_t* error) {
  const int code = zip_error_code_zip(error);
  if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT) {
    int system = zip_error_code_system(error);
    return cannot_open(path, system_error_text(code == ZIP_ER_NOENT ? ENOENT : system));
  }
  if (code == ZIP_ER_MEMORY) return make_error("memoria insuficiente para abrir el libro");
  return not_a_workbook();
}

}  // namespace

// ---- PartReader --------------------------------------------------------------

// The state of inflating a deflated entry here: ISA-L's state (large: it
// holds the history window) and a buffer of deflated bytes.
struct PartReader::Raw {
  static constexpr size_t kInputBytes = 64 * 1024;

  inflate_state state;
  unsigned char input[kInputBytes];
  // Set once libzip has no more deflated bytes, after which `input` is not refilled.
  bool input_ended = false;
  // Set at the end of the final block; from then on inflate() returns 0.
  bool finished = false;
  // The checksum the archive declares, or empty when it gives none and no comparison is made.
  std::optional<uint32_t> crc;
};

// `raw` must match how `file` was opened: true only if libzip delivers the deflated bytes as
// stored. The reader takes over `file` and closes it.
PartReader::PartReader(zip_file* file, std::string name, uint64_t compressed_size, bool raw,
                       std::optional<uint32_t> crc)
    : file_(file), name_(std::move(name)), compressed_size_(compressed_size) {
  if (!raw) return;
  // Not value-initialised: zeroing the window and the input buffer would map
  // pages that a small part never uses.
  raw_ = std::unique_ptr<Raw>(new Raw);
  // The plain `new` leaves the ISA-L state unset, and inflate() looks at its `avail_in` before
  // loading any input.
  isal_inflate_init(&raw_->state);
  // Raw deflate with the CRC-32 of what comes out, the same CRC that zip
  // archives keep.
  raw_->state.crc_flag = ISAL_GZIP_NO_HDR;
  raw_->crc = crc;
}

// Clearing the source's handle leaves a single owner, so the file is closed once.
PartReader::PartReader(PartReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      name_(std::move(other.name_)),
      compressed_size_(other.compressed_size_),
      inflated_(other.inflated_),
      raw_(std::move(other.raw_)) {}

PartReader::~PartReader() {
  if (file_ != nullptr) zip_fclose(file_);
}

// Returns the number of bytes written, with 0 at the end of the part. The expansion check runs
// after each call, so output can pass the limit by no more than one buffer before it is refused.
Result<size_t> PartReader::read(char* buffer, size_t capacity) {
  Result<size_t> n = raw_ ? inflate(buffer, capacity) : read_through_libzip(buffer, capacity);
  if (!n) return n;
  inflated_ += *n;
  // A zip bomb is refused by what actually comes out, never by declared sizes.
  if (inflated_ > kInflateRatioFreeBytes && inflated_ / kInflateRatioLimit > compressed_size_) {
    return make_error("la parte " + part_name(name_) +
                      " se expande más de 100 veces su tamaño comprimido " +
                      "(posible bomba de descompresión)");
  }
  return n;
}

Result<size_t> PartReader::read_through_libzip(char* buffer, size_t capacity) {
  const zip_int64_t n = zip_fread(file_, buffer, capacity);
  if (n >= 0) return static_cast<size_t>(n);
  // libzip compares the checksum itself on this path, so its error code tells a wrong sum from
  // other damage.
  const bool crc = zip_error_code_zip(zip_file_get_error(file_)) == ZIP_ER_CRC;
  return damaged_part(name_, 0,
                      crc ? "suma de comprobación incorrecta" : "no se pudo descomprimir");
}

Result<size_t> PartReader::inflate(char* buffer, size_t capacity) {
  Raw& raw = *raw_;
  inflate_state& s = raw.state;
  const auto cannot_inflate = [&] { return damaged_part(name_, 0, "no se pudo descomprimir"); };
  // The output fields are set anew on each call, while unread input and the history window stay in
  // the state for the next one.
  s.next_out = reinterpret_cast<uint8_t*>(buffer);
  // ISA-L counts in 32 bits, so a larger buffer is filled only in part and the caller has to read
  // again.
  s.avail_out = static_cast<uint32_t>(std::min<size_t>(capacity, UINT32_MAX));
  const uint32_t room = s.avail_out;
  while (!raw.finished && s.avail_out > 0) {
    // Refilling only when the buffer is empty matters, as a new read overwrites it from the start.
    if (s.avail_in == 0 && !raw.input_ended) {
      const zip_int64_t got = zip_fread(file_, raw.input, sizeof raw.input);
      if (got < 0) return cannot_inflate();
      raw.input_ended = got == 0;
      s.next_in = raw.input;
      s.avail_in = static_cast<uint32_t>(got);
    }
    // At the end of the input ISA-L may still have output to give, so the loop goes on and
    // compares these counts to see whether it moved.
    const uint32_t in_before = s.avail_in, out_before = s.avail_out;
    if (isal_inflate(&s) != ISAL_DECOMP_OK) return cannot_inflate();
    if (s.block_state == ISAL_BLOCK_FINISH) {
      raw.finished = true;
      // The sum is complete only at the end of the final block, when earlier calls have already
      // handed out data. A caller must read until 0 to be sure it was compared.
      if (raw.crc && s.crc != *raw.crc) {
        return damaged_part(name_, 0, "suma de comprobación incorrecta");
      }
    } else if (s.avail_in == in_before && s.avail_out == out_before) {
      // Nothing moved: the deflated data stops short of its end.
      return cannot_inflate();
    }
  }
  return static_cast<size_t>(room - s.avail_out);
}

// ---- ZipArchive --------------------------------------------------------------

ZipArchive::ZipArchive(zip* archive, uint64_t archive_size)
    : zip_(archive), archive_size_(archive_size) {}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : zip_(std::exchange(other.zip_, nullptr)),
      archive_size_(other.archive_size_),
      names_(std::move(other.names_)),
      exact_(std::move(other.exact_)),
      folded_(std::move(other.folded_)) {}

// Discarding closes the archive without writing anything; the handle is null after a move.
ZipArchive::~ZipArchive() {
  if (zip_ != nullptr) zip_discard(zip_);
}

Result<ZipArchive> ZipArchive::open_file(const std::string& path) {
  struct stat info {};
  // Asking for the file status first gives a precise system message and the size that later caps
  // declared compressed sizes.
  if (::stat(path.c_str(), &info) != 0) return cannot_open(path, system_error_text(errno));
  if (S_ISDIR(info.st_mode)) return cannot_open(path, system_error_text(EISDIR));
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t error;
    // This picks up the current errno for codes that have a system part, so no call that could
    // change errno may come before it.
    zip_error_init_with_code(&error, code);
    Error e = open_error(path, &error);
    zip_error_fini(&error);
    return e;
  }
  return take(archive, static_cast<uint64_t>(info.st_size));
}

Result<ZipArchive> ZipArchive::open_memory(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the bytes. It does not copy them either, so they must outlive
  // the archive and its readers.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return make_error("memoria insuficiente para abrir el libro");
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // libzip takes over the source only when opening succeeds, so after a failure it must be freed
    // here.
    zip_source_free(source);
    Error e = open_error("(memoria)", &error);
    zip_error_fini(&error);
    return e;
  }
  zip_error_fini(&error);
  return take(archive, bytes.size());
}

Result<ZipArchive> ZipArchive::take(zip* archive, uint64_t archive_size) {
  // Wrapping the handle before indexing means a refused index still discards the archive on
  // return.
  ZipArchive result(archive, archive_size);
  Status indexed = result.index_entries();
  if (!indexed) return indexed.error();
  return result;
}

Status ZipArchive::index_entries() {
  zip_int64_t count = zip_get_num_entries(zip_, 0);
  if (count < 0) return not_a_workbook();
  if (static_cast<uint64_t>(count) > kMaxZipEntries) {
    return make_error("el archivo tiene demasiadas partes (más de 1000)");
  }
  // Reserving comes after the limit check, so a huge declared count cannot cause a huge
  // allocation.
  names_.reserve(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) return not_a_workbook();
    names_.emplace_back(name);
    // Two entries with the same exact name are refused because a lookup could not tell which one
    // is meant. Names that differ only in case are let through.
    if (!exact_.emplace(names_.back(), i).second) {
      return make_error("el archivo tiene dos partes con el mismo nombre: " +
                        part_name(names_.back()));
    }
    folded_.emplace(fold_case(names_.back()), i);
  }
  return Ok{};
}

// The exact spelling is tried first, so it wins when another entry differs only in case. Otherwise
// "XL/Workbook.xml" finds "xl/workbook.xml".
std::optional<uint64_t> ZipArchive::find(std::string_view name) const {
  auto exact = exact_.find(std::string(name));
  if (exact != exact_.end()) return exact->second;
  auto folded = folded_.find(fold_case(name));
  if (folded != folded_.end()) return folded->second;
  return std::nullopt;
}

// The declared compressed size, which cannot exceed the archive itself.
uint64_t ZipArchive::compressed_size(const struct zip_stat& info) const {
  // With no declared size the whole archive stands in, the most an entry could take up.
  const uint64_t declared = (info.valid & ZIP_STAT_COMP_SIZE) ? info.comp_size : archive_size_;
  return std::min(declared, archive_size_);
}

std::optional<uint64_t> ZipArchive::declared_size(uint64_t index) const {
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat_index(zip_, index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
    return std::nullopt;
  }
  // Caps the declared size at what read() would let through, so a false header cannot promise
  // more. For 1000 compressed bytes and a limit of 100 the cap is 100,000, or the free allowance
  // if that is larger.
  return std::min<uint64_t>(info.size, std::max(compressed_size(info) * kInflateRatioLimit,
                                                kInflateRatioFreeBytes));
}

Result<PartReader> ZipArchive::open_part(uint64_t index) {
  // The index is not checked, so it must be one that find() returned for this archive.
  const std::string& part = names_[index];
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat_index(zip_, index, 0, &info) != 0) return damaged_part(part, 0, "");
  // Testing for encryption before opening gives a locked workbook its own error instead of one
  // about damage.
  if ((info.valid & ZIP_STAT_ENCRYPTION_METHOD) && info.encryption_method != ZIP_EM_NONE) {
    return encrypted_workbook();
  }
  if ((info.valid & ZIP_STAT_COMP_METHOD) &&
      !zip_compression_method_supported(info.comp_method, 0)) {
    return damaged_part(part, 0, "método de compresión no admitido");
  }
  const uint64_t compressed = compressed_size(info);
  const bool deflated = (info.valid & ZIP_STAT_COMP_METHOD) && info.comp_method == ZIP_CM_DEFLATE;
  // With the compressed flag libzip hands over the stored bytes and does not check the sum of the
  // inflated data, which is why the CRC is passed to the reader below. An unknown method goes
  // through libzip.
  zip_file_t* file = zip_fopen_index(zip_, index, deflated ? ZIP_FL_COMPRESSED : 0);
  if (file == nullptr) {
    const int code = zip_error_code_zip(zip_get_error(zip_));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      return encrypted_workbook();
    }
    return damaged_part(part, 0, "no se pudo descomprimir");
  }
  std::optional<uint32_t> crc;
  if (info.valid & ZIP_STAT_CRC) crc = info.crc;
  return PartReader(file, part, compressed, deflated, crc);
}

}  // namespace vt::platform::xlsx
