#include "platform/xls/biff_records.h"

#include <algorithm>

namespace vt::platform::xls {
namespace {

constexpr uint8_t kHighByte = 0x01;
constexpr uint8_t kExtended = 0x04;
constexpr uint8_t kRich = 0x08;
constexpr size_t kRunBytes = 4;

}  // namespace

Error damaged_record(size_t offset, std::string_view reason) {
  return make_error("parte dañada: Workbook (registro en el byte " + std::to_string(offset) +
                    "): " + std::string(reason));
}

bool RecordReader::next(Record& record) {
  if (at_ >= stream_.size()) return false;
  if (stream_.size() - at_ < 4) {
    cut_ = true;
    return false;
  }
  const size_t length = u16_at(stream_, at_ + 2);
  if (stream_.size() - at_ - 4 < length) {
    cut_ = true;
    return false;
  }
  record.type = u16_at(stream_, at_);
  record.body = stream_.substr(at_ + 4, length);
  record.offset = at_;
  at_ += 4 + length;
  return true;
}

bool RecordReader::continues() const {
  return stream_.size() - std::min(at_, stream_.size()) >= 4 &&
         u16_at(stream_, at_) == record::kContinue;
}

bool ContinuedBytes::has_byte() {
  while (at_ == segments_[segment_].size()) {
    if (segment_ + 1 == segments_.size()) return false;
    ++segment_;
    at_ = 0;
  }
  return true;
}

bool ContinuedBytes::u8(uint8_t& value) {
  if (!has_byte()) return false;
  value = static_cast<uint8_t>(segments_[segment_][at_++]);
  return true;
}

bool ContinuedBytes::u16(uint16_t& value) {
  uint8_t low = 0, high = 0;
  if (!u8(low) || !u8(high)) return false;
  value = static_cast<uint16_t>(low | high << 8);
  return true;
}

bool ContinuedBytes::u32(uint32_t& value) {
  uint16_t low = 0, high = 0;
  if (!u16(low) || !u16(high)) return false;
  value = low | static_cast<uint32_t>(high) << 16;
  return true;
}

bool ContinuedBytes::skip(uint64_t count) {
  while (count > 0) {
    if (!has_byte()) return false;
    const size_t taken =
        static_cast<size_t>(std::min<uint64_t>(count, segments_[segment_].size() - at_));
    at_ += taken;
    count -= taken;
  }
  return true;
}

bool ContinuedBytes::at_end() { return !has_byte(); }

bool ContinuedBytes::characters(size_t count, bool high_byte, std::u16string& units) {
  while (count > 0) {
    if (at_ == segments_[segment_].size()) {
      // The characters go on in the next record, after an option byte.
      if (segment_ + 1 == segments_.size()) return false;
      ++segment_;
      at_ = 0;
      uint8_t options = 0;
      if (!u8(options)) return false;
      high_byte = (options & kHighByte) != 0;
      continue;
    }
    const std::string_view segment = segments_[segment_];
    const size_t width = high_byte ? 2 : 1;
    const size_t taken = std::min(count, (segment.size() - at_) / width);
    if (taken == 0) return false;  // one byte of a two-byte character left
    for (size_t i = 0; i < taken; ++i, at_ += width) {
      units.push_back(high_byte ? static_cast<char16_t>(u16_at(segment, at_))
                                : static_cast<char16_t>(static_cast<uint8_t>(segment[at_])));
    }
    count -= taken;
  }
  return true;
}

std::string read_text(ContinuedBytes& bytes, int count_bytes, std::string& utf8,
                      std::u16string& scratch) {
  constexpr const char* kCut = "texto cortado";
  uint16_t count = 0;
  uint8_t options = 0;
  if (count_bytes == 1) {
    if (!bytes.u8(options)) return kCut;
    count = options;
  } else if (!bytes.u16(count)) {
    return kCut;
  }
  if (!bytes.u8(options)) return kCut;
  uint16_t runs = 0;
  uint32_t extension = 0;
  if ((options & kRich) != 0 && !bytes.u16(runs)) return kCut;
  if ((options & kExtended) != 0 && !bytes.u32(extension)) return kCut;
  scratch.clear();
  if (!bytes.characters(count, (options & kHighByte) != 0, scratch)) return kCut;
  if (!bytes.skip(uint64_t{runs} * kRunBytes + extension)) return kCut;
  utf8.clear();
  if (!utf16_to_utf8(scratch, utf8)) return "texto con codificación UTF-16 no válida";
  return {};
}

bool utf16_to_utf8(std::u16string_view units, std::string& utf8) {
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDFFF) {
      if (code > 0xDBFF || i + 1 == units.size() || units[i + 1] < 0xDC00 ||
          units[i + 1] > 0xDFFF) {
        return false;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (code < 0x80) {
      utf8.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | code >> 6));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      utf8.push_back(static_cast<char>(0xE0 | code >> 12));
      utf8.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xF0 | code >> 18));
      utf8.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return true;
}

}  // namespace vt::platform::xls
