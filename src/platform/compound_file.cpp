#include "platform/compound_file.h"

#include <algorithm>
#include <vector>

namespace vt::platform {
namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDirectoryEntrySize = 128;
constexpr size_t kMiniSectorSize = 64;

uint16_t u16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t u32(std::string_view b, size_t at) {
  return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view file) : file_(file) {}

  bool open() {
    if (file_.size() < 512 || u16(file_, 0x1C) != 0xFFFE) return false;
    const uint16_t shift = u16(file_, 0x1E);
    if (shift != 9 && shift != 12) return false;
    sector_size_ = size_t{1} << shift;
    sector_count_ = file_.size() / sector_size_;  // sectors after the header, at most
    return read_fat();
  }

  std::optional<std::string> stream(std::string_view wanted) {
    std::string directory;
    if (!read_chain(fat_, u32(file_, 0x30), file_.size(), directory)) return std::nullopt;
    if (directory.size() < kDirectoryEntrySize) return std::nullopt;
    const std::string_view root(directory.data(), kDirectoryEntrySize);
    for (size_t at = kDirectoryEntrySize; at + kDirectoryEntrySize <= directory.size();
         at += kDirectoryEntrySize) {
      const std::string_view entry(directory.data() + at, kDirectoryEntrySize);
      if (entry[0x42] != 2) continue;  // not a stream
      if (!ascii_equal_ignoring_case(entry_name(entry), wanted)) continue;
      const uint64_t size = std::min<uint64_t>(u32(entry, 0x78), file_.size());
      const uint32_t start = u32(entry, 0x74);
      std::string bytes;
      const bool read = size < u32(file_, 0x38) ? read_mini_stream(root, start, size, bytes)
                                                : read_chain(fat_, start, size, bytes);
      if (!read || bytes.size() < size) return std::nullopt;
      bytes.resize(size);
      return bytes;
    }
    return std::nullopt;
  }

 private:
  // The sector table: the sectors the header and the DIFAT chain list.
  // Entries past the sectors the file can hold mean nothing and are not kept.
  bool read_fat() {
    const size_t limit = sector_count_ + sector_size_ / 4;
    std::vector<uint32_t> fat_sectors;
    for (size_t i = 0; i < kHeaderDifatEntries; ++i)
      fat_sectors.push_back(u32(file_, 0x4C + 4 * i));
    uint32_t difat = u32(file_, 0x44);
    for (size_t hops = 0; difat != kEndOfChain && difat != kFreeSector; ++hops) {
      std::string_view sector;
      if (hops > sector_count_ || !sector_at(difat, sector) || sector.size() < sector_size_)
        return false;
      for (size_t i = 0; i + 1 < sector_size_ / 4; ++i) fat_sectors.push_back(u32(sector, 4 * i));
      difat = u32(sector, sector_size_ - 4);
      if (fat_sectors.size() > limit) break;
    }
    for (uint32_t index : fat_sectors) {
      if (index == kFreeSector || fat_.size() >= limit) continue;
      std::string_view sector;
      if (!sector_at(index, sector) || sector.size() < sector_size_) return false;
      for (size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(u32(sector, 4 * i));
    }
    return !fat_.empty();
  }

  bool sector_at(uint32_t index, std::string_view& sector) const {
    const uint64_t at = (uint64_t{index} + 1) * sector_size_;
    if (at >= file_.size()) return false;
    sector = file_.substr(at, sector_size_);  // the last sector may be cut short
    return true;
  }

  // Appends the sectors of the chain from `start` until `wanted` bytes or its
  // end; a chain longer than the table (a loop) is a fault.
  bool read_chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t wanted,
                  std::string& out) const {
    uint32_t index = start;
    for (size_t hops = 0; index != kEndOfChain && out.size() < wanted; ++hops) {
      std::string_view sector;
      if (hops > table.size() || index >= table.size() || !sector_at(index, sector)) return false;
      out.append(sector);
      index = table[index];
    }
    return true;
  }

  bool read_mini_stream(std::string_view root, uint32_t start, uint64_t size,
                        std::string& out) const {
    std::string table_bytes, mini_stream;
    if (!read_chain(fat_, u32(file_, 0x3C), file_.size(), table_bytes)) return false;
    if (!read_chain(fat_, u32(root, 0x74), std::min<uint64_t>(u32(root, 0x78), file_.size()),
                    mini_stream)) {
      return false;
    }
    std::vector<uint32_t> mini_fat;
    for (size_t at = 0; at + 4 <= table_bytes.size(); at += 4)
      mini_fat.push_back(u32(table_bytes, at));
    uint32_t index = start;
    for (size_t hops = 0; index != kEndOfChain && out.size() < size; ++hops) {
      const uint64_t at = uint64_t{index} * kMiniSectorSize;
      if (hops > mini_fat.size() || index >= mini_fat.size() || at >= mini_stream.size())
        return false;
      out.append(mini_stream, at, kMiniSectorSize);
      index = mini_fat[index];
    }
    return true;
  }

  // A directory entry's name, UTF-16 reduced to its ASCII characters.
  static std::string entry_name(std::string_view entry) {
    const size_t length = std::min<size_t>(u16(entry, 0x40), 64);
    std::string name;
    for (size_t at = 0; at + 1 < length; at += 2) {
      if (u16(entry, at) == 0) break;
      name.push_back(u16(entry, at) < 0x80 ? static_cast<char>(u16(entry, at)) : '?');
    }
    return name;
  }

  std::string_view file_;
  size_t sector_size_ = 512;
  size_t sector_count_ = 0;
  std::vector<uint32_t> fat_;
};

}  // namespace

std::optional<std::string> read_compound_stream(std::string_view file, std::string_view name) {
  CompoundFile compound(file);
  if (!compound.open()) return std::nullopt;
  return compound.stream(name);
}

std::optional<std::string> read_workbook_stream(std::string_view file) {
  std::optional<std::string> stream = read_compound_stream(file, "Workbook");
  return stream ? stream : read_compound_stream(file, "Book");
}

}  // namespace vt::platform
