// An owned text, replaced whole rather than edited in place, in 16 bytes
// rather than std::string's 32: texts of up to 15 bytes live inside the object, longer ones in one heap
// block of their own. Customer records hold several texts each and a
// workbook can make a quarter of a million records, so the record's width is
// memory the load writes and keeps.
//
// It reads as a std::string_view; a std::string is made from it only on
// request (std::string(text)), never behind the reader's back. The text is
// always followed by a NUL, so c_str() is free.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace vt {

class CompactText {
 public:
  CompactText() noexcept { set_empty(); }
  // Implicit, as std::string's: a record's field takes any text.
  CompactText(std::string_view text) { assign_fresh(text); }
  CompactText(const char* text) : CompactText(std::string_view(text)) {}
  CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
  CompactText(const CompactText& other) { assign_fresh(other.view()); }
  CompactText(CompactText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_empty();
  }
  CompactText& operator=(const CompactText& other) { return *this = other.view(); }
  CompactText& operator=(CompactText&& other) noexcept {
    swap(other);
    return *this;
  }
  CompactText& operator=(std::string_view text);
  CompactText& operator=(const char* text) { return *this = std::string_view(text); }
  CompactText& operator=(const std::string& text) { return *this = std::string_view(text); }
  ~CompactText() { free_heap(); }

  size_t size() const noexcept { return on_heap() ? heap_size() : kInline - tag(); }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept { return on_heap() ? heap_data() : bytes_; }
  const char* c_str() const noexcept { return data(); }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  std::string_view view() const noexcept { return {data(), size()}; }

  void swap(CompactText& other) noexcept {
    char held[16];
    std::memcpy(held, bytes_, sizeof held);
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memcpy(other.bytes_, held, sizeof held);
  }

  operator std::string_view() const noexcept { return view(); }
  explicit operator std::string() const { return std::string(view()); }

  friend bool operator==(const CompactText& a, const CompactText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const CompactText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactText& a, const std::string& b) noexcept {
    return a.view() == b;
  }
  friend std::strong_ordering operator<=>(const CompactText& a, const CompactText& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const CompactText& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  friend std::ostream& operator<<(std::ostream& out, const CompactText& t) { return out << t.view(); }

 private:
  // Inline: bytes 0-14 hold the text, NUL-padded, and byte 15 holds
  // 15 - size, so a 15-byte text ends on a zero byte as well.
  // Heap: bytes 0-7 hold a pointer to size + 1 bytes (the text and a NUL),
  // bytes 8-15 the size in the low 56 bits and kHeapTag in the top byte,
  // which is byte 15. Fields are read and written with memcpy: one plain
  // load or store each, and no type punning.
  static constexpr size_t kInline = 15;
  static constexpr uint8_t kHeapTag = 0x80;
  static constexpr uint64_t kSizeMask = (uint64_t{1} << 56) - 1;
  static_assert(std::endian::native == std::endian::little, "byte 15 is the size's top byte");
  static_assert(sizeof(char*) == 8);

  uint8_t tag() const noexcept { return static_cast<uint8_t>(bytes_[15]); }
  bool on_heap() const noexcept { return tag() == kHeapTag; }
  char* heap_data() const noexcept {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  size_t heap_size() const noexcept {
    uint64_t size_and_tag;
    std::memcpy(&size_and_tag, bytes_ + 8, sizeof size_and_tag);
    return static_cast<size_t>(size_and_tag & kSizeMask);
  }
  void set_empty() noexcept {
    std::memset(bytes_, 0, sizeof bytes_);
    bytes_[15] = static_cast<char>(kInline);
  }
  void free_heap() noexcept {
    if (on_heap()) delete[] heap_data();
  }
  // Sets the text on storage that holds no heap block.
  void assign_fresh(std::string_view text);

  alignas(8) char bytes_[16];
};

}  // namespace vt
