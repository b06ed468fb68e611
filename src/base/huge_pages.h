// Large arrays backed by transparent huge pages where the system offers them.
//
// Filling fresh memory costs one page fault per 4 KiB page; a 2 MiB huge page
// costs one fault for 512 of them. Arrays of at least kHugeArrayBytes are
// mapped 2 MiB-aligned and advised as huge-page memory (rounded up to whole
// huge pages, so a little memory goes unused); smaller ones, and any system
// that refuses the advice, get ordinary memory with the same contract.
#pragma once

#include <cstddef>
#include <new>

namespace vt {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;
// Arrays from half a huge page on take huge pages: in some virtual machines
// filling ordinary pages costs tens of times what filling huge pages does.
inline constexpr size_t kHugeArrayBytes = kHugePageBytes / 2;

// Advises the whole 2 MiB-aligned stretches inside [data, data + bytes) as
// huge-page memory. Only a hint: memory and contents are unchanged, and the
// call does nothing where huge pages are unavailable. `data` must lie in
// memory mapped by the system (any large heap block does).
void advise_huge_pages(void* data, size_t bytes);

// Maps the pages of [data, data + bytes) now, as writing them would, without
// changing what they hold: memory that another thread is about to fill can be
// made ready from the other end meanwhile. Only a hint, safe on memory in
// use; does nothing where the system cannot (before Linux 5.14).
void prefault_pages(void* data, size_t bytes);

// Gives the whole 2 MiB-aligned stretches inside [data, data + bytes) back to
// the system: the memory of what is no longer needed goes before the array
// does. What they held is lost (they read as zero afterwards). `data` must lie
// in memory mapped by the system; does nothing where the system cannot.
void release_pages(void* data, size_t bytes);

// Zero-filled memory of `bytes` bytes (at least one), 2 MiB-aligned and
// advised as huge pages when `bytes` is at least kHugeArrayBytes. Throws
// std::bad_alloc when the memory is not available. Release with
// release_huge_array and the same `bytes`.
void* allocate_huge_array(size_t bytes);
void release_huge_array(void* data, size_t bytes) noexcept;

// As allocate_huge_array, but what the memory holds is unspecified: small
// blocks are not zeroed, so reserving room writes nothing. Release with
// release_huge_array and the same `bytes`.
void* allocate_huge_array_uninitialized(size_t bytes);

// A standard allocator over allocate_huge_array_uninitialized for containers
// that grow large (shared strings, row numbers): small requests take ordinary
// memory, large ones huge pages. Stateless; all instances are equal.
template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocate_huge_array_uninitialized(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { release_huge_array(p, n * sizeof(T)); }

  template <class U>
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) {
    return true;
  }
};

}  // namespace vt
