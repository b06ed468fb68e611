#include "base/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace vt {
namespace {

uintptr_t round_up(uintptr_t x, uintptr_t to) {
  return (x + to - 1) / to * to;
}

bool wants_huge_pages(size_t bytes) {
  return bytes >= kHugeArrayBytes;
}

}  // namespace

void advise_huge_pages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t begin = round_up(reinterpret_cast<uintptr_t>(data), kHugePageBytes);
  const uintptr_t end =
      (reinterpret_cast<uintptr_t>(data) + bytes) / kHugePageBytes * kHugePageBytes;
  // Refusal (no huge-page support, a kernel without the advice) leaves
  // ordinary pages, which is correct, only slower to fill.
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void prefault_pages(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = round_up(reinterpret_cast<uintptr_t>(data), kPage);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / kPage * kPage;
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

void release_pages(void* data, size_t bytes) {
  const uintptr_t begin = round_up(reinterpret_cast<uintptr_t>(data), kHugePageBytes);
  const uintptr_t end =
      (reinterpret_cast<uintptr_t>(data) + bytes) / kHugePageBytes * kHugePageBytes;
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

namespace {

// Maps `bytes` (at least kHugePageBytes) 2 MiB-aligned and advised as huge
// pages; fresh mappings read as zero.
void* map_huge_array(size_t bytes) {
  const size_t length = round_up(bytes, kHugePageBytes);
  if (length < bytes || length + kHugePageBytes < length) throw std::bad_alloc();
  // Map one huge page more than needed and give back both ends, so that the
  // block starts on a 2 MiB boundary and every page of it can be huge.
  void* mapped = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = round_up(start, kHugePageBytes);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t tail = aligned + length;
  const uintptr_t mapped_end = start + length + kHugePageBytes;
  if (mapped_end > tail) munmap(reinterpret_cast<void*>(tail), mapped_end - tail);
  advise_huge_pages(reinterpret_cast<void*>(aligned), length);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* allocate_huge_array(size_t bytes) {
  if (wants_huge_pages(bytes)) return map_huge_array(bytes);
  void* p = std::calloc(1, bytes ? bytes : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocate_huge_array_uninitialized(size_t bytes) {
  if (wants_huge_pages(bytes)) return map_huge_array(bytes);
  // Not calloc: a block reused from the heap would be zeroed page by page,
  // touching room that a reserve only sets aside.
  void* p = std::malloc(bytes ? bytes : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release_huge_array(void* data, size_t bytes) noexcept {
  if (data == nullptr) return;
  if (!wants_huge_pages(bytes)) {
    std::free(data);
    return;
  }
  munmap(data, round_up(bytes, kHugePageBytes));
}

}  // namespace vt
