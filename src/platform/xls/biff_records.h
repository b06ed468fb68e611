// The records of a BIFF8 workbook stream (the "Workbook" stream of an .xls
// file): a type, a length and a body each, read without ever leaving the
// stream. Texts longer than one record go on in CONTINUE records;
// ContinuedBytes reads across them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vt::platform::xls {

namespace record {
inline constexpr uint16_t kFormula = 0x0006;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kFilePass = 0x002F;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kMulRk = 0x00BD;
inline constexpr uint16_t kMulBlank = 0x00BE;
inline constexpr uint16_t kRString = 0x00D6;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kDimension = 0x0200;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kBoolErr = 0x0205;
inline constexpr uint16_t kString = 0x0207;
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kFormat = 0x041E;
inline constexpr uint16_t kBof = 0x0809;
}  // namespace record

// The version a BOF record gives for the BIFF8 format (Excel 97 to 2003).
inline constexpr uint16_t kBiff8 = 0x0600;

inline uint16_t u16_at(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}
inline uint32_t u32_at(std::string_view bytes, size_t at) {
  return u16_at(bytes, at) | static_cast<uint32_t>(u16_at(bytes, at + 2)) << 16;
}

struct Record {
  uint16_t type = 0;
  std::string_view body;
  size_t offset = 0;  // of the record's header in the stream
};

// The failure of the record at `offset`, in the reader's words.
Error damaged_record(size_t offset, std::string_view reason);

class RecordReader {
 public:
  explicit RecordReader(std::string_view stream, size_t at = 0) : stream_(stream), at_(at) {}

  // Reads the next record. False at the end of the stream, or when the
  // record runs past it: then cut() is true.
  bool next(Record& record);
  bool cut() const { return cut_; }
  // Whether the next record is a CONTINUE record.
  bool continues() const;
  // Where the next record starts.
  size_t position() const { return at_; }

 private:
  std::string_view stream_;
  size_t at_;
  bool cut_ = false;
};

// The body of one record and of the CONTINUE records after it, read as one
// run of bytes, except inside a text's characters: where a record ends
// there, the next begins with the text's option byte again.
class ContinuedBytes {
 public:
  explicit ContinuedBytes(std::string_view first) { segments_.push_back(first); }
  void add(std::string_view segment) { segments_.push_back(segment); }

  // Each is false when the bytes run out.
  bool u8(uint8_t& value);
  bool u16(uint16_t& value);
  bool u32(uint32_t& value);
  bool skip(uint64_t count);
  bool at_end();

  // Appends `count` characters as UTF-16 code units, one byte each (Latin-1)
  // or two as `high_byte` says, reading the option byte again at each
  // record boundary. False when the bytes run out or a boundary would split
  // a character.
  bool characters(size_t count, bool high_byte, std::u16string& units);

 private:
  // Moves past exhausted segments; false when none is left.
  bool has_byte();

  std::vector<std::string_view> segments_;
  size_t segment_ = 0;
  size_t at_ = 0;
};

// Reads a text (XLUnicodeString and its kin): its character count, in
// `count_bytes` bytes (1 or 2), the option byte, the run and extension sizes
// where the option byte declares them, the characters and then the runs and
// extension, which are skipped. `utf8` gets the text. Returns the reason it
// could not be read, or an empty text.
std::string read_text(ContinuedBytes& bytes, int count_bytes, std::string& utf8,
                      std::u16string& scratch);

// UTF-16 code units as UTF-8; false on a lone surrogate.
bool utf16_to_utf8(std::u16string_view units, std::string& utf8);

}  // namespace vt::platform::xls
