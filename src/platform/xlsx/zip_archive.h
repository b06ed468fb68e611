// The package of an xlsx workbook: a zip archive whose entries are its parts.
//
// Opening refuses archives of more than 1,000 entries or with two entries of
// the same name; reading a part refuses encrypted entries and parts that
// inflate more than 100 times their compressed size once past 100 KiB.
// Deflated parts (all that spreadsheet programs write) are inflated with
// ISA-L, about three times faster than zlib, and their CRC-32 is checked;
// other methods go through libzip.
// Not thread-safe: one thread at a time uses an archive and its readers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"

struct zip;
struct zip_file;
struct zip_stat;
struct inflate_state;

namespace vt::platform::xlsx {

inline constexpr uint64_t kMaxZipEntries = 1000;
inline constexpr uint64_t kInflateRatioLimit = 100;
inline constexpr uint64_t kInflateRatioFreeBytes = 100 * 1024;

// Streams one part, inflated. Borrows its archive, which must outlive it.
class PartReader {
 public:
  PartReader(PartReader&& other) noexcept;
  PartReader& operator=(PartReader&&) = delete;
  ~PartReader();

  // Reads up to `capacity` bytes into `buffer`; 0 at the end of the part.
  Result<size_t> read(char* buffer, size_t capacity);
  const std::string& name() const { return name_; }

 private:
  friend class ZipArchive;
  // `raw` reads the entry's deflated bytes, to be inflated here; `crc` is
  // the CRC-32 the archive declares for the inflated part, when it does.
  PartReader(zip_file* file, std::string name, uint64_t compressed_size, bool raw,
             std::optional<uint32_t> crc);

  Result<size_t> inflate(char* buffer, size_t capacity);
  Result<size_t> read_through_libzip(char* buffer, size_t capacity);

  zip_file* file_;
  std::string name_;
  uint64_t compressed_size_;
  uint64_t inflated_ = 0;

  struct Raw;
  std::unique_ptr<Raw> raw_;  // null when libzip inflates
};

class ZipArchive {
 public:
  // Failures: the file cannot be opened (naming it), or is no zip archive.
  static Result<ZipArchive> open_file(const std::string& path);
  // `bytes` must outlive the archive.
  static Result<ZipArchive> open_memory(std::string_view bytes);

  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&&) = delete;
  ~ZipArchive();

  // The entry named `name`: the exact name, else the one equal to it ignoring
  // ASCII case (part names are case-insensitive).
  std::optional<uint64_t> find(std::string_view name) const;
  const std::string& name(uint64_t index) const { return names_[index]; }

  Result<PartReader> open_part(uint64_t index);

  // The inflated size the archive declares for a part, within what reading
  // it would accept (kInflateRatioLimit times its compressed size); nothing
  // when undeclared. A hint for sizing buffers: never trusted beyond that.
  std::optional<uint64_t> declared_size(uint64_t index) const;

 private:
  ZipArchive(zip* archive, uint64_t archive_size);
  static Result<ZipArchive> take(zip* archive, uint64_t archive_size);
  Status index_entries();
  uint64_t compressed_size(const struct zip_stat& info) const;

  zip* zip_;
  uint64_t archive_size_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint64_t> exact_;
  std::unordered_map<std::string, uint64_t> folded_;
};

}  // namespace vt::platform::xlsx
