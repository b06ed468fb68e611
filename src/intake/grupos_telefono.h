// Grouping purchases by their phone text: keys that compare phone texts in
// byte order without touching them, a hash table from phone to group, and
// the index of a purchase table by phone that the cleaning builds as rows
// arrive. Used by the customer metrics; plain data structures, no policy.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/huge_pages.h"

namespace vt::grupos {

// The first 16 bytes of a phone text, big-endian and zero-padded, with its
// length: comparing keys compares texts of up to 16 bytes in byte order
// without touching the texts; longer texts tie-break on the texts themselves.
struct PhoneKey {
  uint64_t hi = 0, lo = 0;
  uint32_t len = 0;

  static PhoneKey of(std::string_view s) {
    unsigned char bytes[16] = {};
    if (!s.empty()) std::memcpy(bytes, s.data(), std::min<size_t>(s.size(), 16));
    PhoneKey k;
    k.len = static_cast<uint32_t>(std::min<size_t>(s.size(), UINT32_MAX));
    for (int i = 0; i < 8; ++i) {
      k.hi = k.hi << 8 | bytes[i];
      k.lo = k.lo << 8 | bytes[8 + i];
    }
    return k;
  }
  bool is_whole() const { return len <= 16; }
  size_t hash() const {
    uint64_t x = hi * 0x9E3779B97F4A7C15ull ^ (lo + len) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(x ^ (x >> 29));
  }
  friend bool operator==(const PhoneKey&, const PhoneKey&) = default;
};

// Byte order of two phone texts through their keys; `compare_texts` compares
// the full texts, needed only when both keys hold 16 equal leading bytes.
template <class CompareTexts>
int compare_phones(const PhoneKey& a, const PhoneKey& b, CompareTexts compare_texts) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  if (a.is_whole() && b.is_whole()) return a.len == b.len ? 0 : a.len < b.len ? -1 : 1;
  return compare_texts();
}

// A zero-filled array; large ones are untouched huge pages, so memory is
// only paid for where it is written, one fault per 2 MiB.
template <class T>
class ZeroedArray {
 public:
  explicit ZeroedArray(size_t n)
      : bytes_((n ? n : 1) * sizeof(T)), data_(static_cast<T*>(allocate_huge_array(bytes_))) {}
  ZeroedArray(ZeroedArray&& o) noexcept
      : bytes_(o.bytes_), data_(std::exchange(o.data_, nullptr)) {}
  ZeroedArray& operator=(ZeroedArray&& o) noexcept {
    std::swap(bytes_, o.bytes_);
    std::swap(data_, o.data_);
    return *this;
  }
  ~ZeroedArray() { release_huge_array(data_, bytes_); }
  // Maps the pages of the first `n` elements now (see prefault_pages).
  void prefault(size_t n) { prefault_pages(data_, n * sizeof(T)); }
  // Gives back the memory of the whole huge pages among elements [begin,
  // end), which read as zero afterwards (see release_pages).
  void release(size_t begin, size_t end) {
    if (bytes_ >= kHugeArrayBytes && begin < end) release_pages(&data_[begin], (end - begin) * sizeof(T));
  }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  size_t bytes_;
  T* data_;
};

// Phone text -> dense group number by open addressing. Each slot holds the
// key itself, so a lookup of a phone of up to 16 bytes touches one slot and
// no text: grouping costs one cache line per purchase (slots never straddle
// two) and allocates per customer, never per purchase. A slot also keeps a
// word for the caller, which comes with the lookup at no further cost.
class PhoneGroups {
 public:
  // Sized for `rows` purchases of about four each; grows when needed.
  explicit PhoneGroups(size_t rows)
      : capacity_(std::bit_ceil(std::max<size_t>(1024, rows / 2))), slots_(capacity_) {
    first_rows_.reserve(rows / 4);
  }

  // A phone's group, with a word the caller keeps with the phone: zero until
  // the caller writes one, and where `note` points until the next lookup.
  struct Found {
    uint32_t group;
    uint64_t* note;
  };

  // `text_of_row` gives the phone text of a row; needed for long phones only.
  template <class TextOfRow>
  Found find(std::string_view phone, uint32_t row, TextOfRow text_of_row) {
    if ((first_rows_.size() + 1) * 2 > capacity_) grow();
    const PhoneKey key = PhoneKey::of(phone);
    const size_t mask = capacity_ - 1;
    for (size_t i = key.hash() & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.group == 0) {
        first_rows_.push_back(row);
        slot = {key.hi, key.lo, key.len, static_cast<uint32_t>(first_rows_.size()), 0};
        return {slot.group - 1, &slot.note};
      }
      if (slot.key() == key &&
          (key.is_whole() || text_of_row(first_rows_[slot.group - 1]) == phone)) {
        return {slot.group - 1, &slot.note};
      }
    }
  }

  // A hint that `phone` will be looked up soon: starts loading its slot.
  void prefetch(std::string_view phone) const {
    __builtin_prefetch(&slots_[PhoneKey::of(phone).hash() & (capacity_ - 1)]);
  }

  size_t size() const { return first_rows_.size(); }
  // The first row that showed each phone, by group.
  const std::vector<uint32_t>& first_rows() const { return first_rows_; }

  // Lets the lookup table go (most of the memory), keeping the groups and
  // their first rows; find and prefetch must not be called afterwards.
  void release_lookup() {
    slots_ = ZeroedArray<Slot>(0);
    capacity_ = 0;
  }

 private:
  struct alignas(32) Slot {
    uint64_t hi, lo;
    uint32_t len;
    uint32_t group;  // group + 1; 0 is free
    uint64_t note;   // the caller's (see Found)
    PhoneKey key() const { return {hi, lo, len}; }
  };
  static_assert(sizeof(Slot) == 32, "a slot must not straddle two cache lines");

  void grow() {
    const size_t capacity = capacity_ * 2;
    ZeroedArray<Slot> slots(capacity);
    for (size_t j = 0; j < capacity_; ++j) {
      if (slots_[j].group == 0) continue;
      size_t i = slots_[j].key().hash() & (capacity - 1);
      while (slots[i].group != 0) i = (i + 1) & (capacity - 1);
      slots[i] = slots_[j];
    }
    capacity_ = capacity;
    slots_ = std::move(slots);
  }

  size_t capacity_;
  ZeroedArray<Slot> slots_;
  std::vector<uint32_t> first_rows_;
};

// The rows of a purchase table grouped by phone: the phones numbered in order
// of first appearance, and each row's group, or kLeftOut for a row that takes
// no part. Built one row at a time, in table order; `telefono` and `fecha`
// name the columns it was built from. Once every row is in, compact() lets
// the lookup of phones go: what is kept is about 4 bytes per row and per phone.
struct PhoneIndex {
  static constexpr uint32_t kLeftOut = UINT32_MAX;

  PhoneIndex(size_t telefono_column, size_t fecha_column, size_t rows_hint)
      : telefono(telefono_column), fecha(fecha_column), phones(rows_hint) {
    group_of.reserve(rows_hint);
  }

  // Adds the next row: into its phone's group when `counted`, else left out;
  // returns the group (or kLeftOut). `text_of_row` as for PhoneGroups::find.
  template <class TextOfRow>
  uint32_t add_row(bool counted, std::string_view phone, TextOfRow text_of_row) {
    return add_noted_row(counted, phone, text_of_row).group;
  }

  // As add_row, with the word kept with the row's phone (see
  // PhoneGroups::find); no word for a row left out.
  template <class TextOfRow>
  PhoneGroups::Found add_noted_row(bool counted, std::string_view phone, TextOfRow text_of_row) {
    const uint32_t row = static_cast<uint32_t>(group_of.size());
    const PhoneGroups::Found found =
        counted ? phones.find(phone, row, text_of_row) : PhoneGroups::Found{kLeftOut, nullptr};
    group_of.push_back(found.group);
    return found;
  }

  // No row can be added afterwards.
  void compact() { phones.release_lookup(); }

  size_t telefono, fecha;
  PhoneGroups phones;
  std::vector<uint32_t> group_of;  // written and read in order: ordinary pages
};

}  // namespace vt::grupos
