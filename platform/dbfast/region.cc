#include "region.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace dbfast {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MREMAP_MAYMOVE)

namespace {

constexpr size_t kHugePage = static_cast<size_t>(2) << 20;
// What small mappings are rounded to: a whole number of pages on every
// Linux page size in use.
constexpr size_t kMappingUnit = static_cast<size_t>(64) << 10;

inline bool is_mapped(size_t bytes) {
  return bytes > kMappedRegion;
}

// The length of the mapping that holds `bytes`: whole huge pages past
// kHugeRegion, whole mapping units below. Zero when that overflows.
inline size_t mapped_length(size_t bytes) {
  const size_t unit = bytes > kHugeRegion ? kHugePage : kMappingUnit;
  if (bytes > SIZE_MAX - (unit - 1)) return 0;
  return (bytes + unit - 1) & ~(unit - 1);
}

inline bool is_huge(size_t length) {
  return length > kHugeRegion;
}

// A fresh zero-filled mapping of `length` bytes; null when none can be had.
// A huge one starts on a huge page boundary and is advised for huge pages:
// the kernel aligns only some mappings, so this maps a huge page more and
// gives back what lies outside the aligned part.
void* map_fresh(size_t length) {
  const size_t padded = is_huge(length) ? length + kHugePage : length;
  if (padded < length) return nullptr;
  void* raw =
      mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  if (!is_huge(length)) return raw;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned =
      (start + kHugePage - 1) & ~static_cast<uintptr_t>(kHugePage - 1);
  const size_t head = aligned - start;
  const size_t tail = padded - head - length;
  if (head != 0) munmap(raw, head);
  if (tail != 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* region = reinterpret_cast<void*>(aligned);
  // Only advice: a kernel without transparent huge pages maps small ones.
  madvise(region, length, MADV_HUGEPAGE);
  return region;
}

// Moves the pages of the mapping `p` of `old_length` to the start of a fresh
// mapping of `new_length` (aligned and advised when huge, as map_fresh
// makes them); null when that fails, `p` then being unchanged. The pages
// move at their own size into a mapping that is already whole: valgrind
// keeps track of such a move, and of no resizing one.
void* move_mapping(void* p, size_t old_length, size_t new_length) {
  if (new_length < old_length) {
    void* shrunk = mremap(p, old_length, new_length, 0);
    return shrunk == MAP_FAILED ? nullptr : shrunk;
  }
  void* target = map_fresh(new_length);
  if (!target) return nullptr;
  void* moved = mremap(p, old_length, old_length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    // Some kernels and emulators refuse the move: copy instead.
    memcpy(target, p, old_length);
    munmap(p, old_length);
    return target;
  }
  // The moved pages keep their own advice; the whole mapping gets it anew.
  if (is_huge(new_length)) madvise(target, new_length, MADV_HUGEPAGE);
  return target;
}

}  // namespace

void* region_allocate(size_t bytes) {
  if (!is_mapped(bytes)) return malloc(bytes);
  const size_t length = mapped_length(bytes);
  return length ? map_fresh(length) : nullptr;
}

void* region_allocate_zeroed(size_t bytes) {
  if (!is_mapped(bytes)) return calloc(1, bytes);
  return region_allocate(bytes);  // fresh mappings are zero-filled
}

void* region_resize(void* p, size_t old_bytes, size_t new_bytes) {
  if (!p) return region_allocate(new_bytes);
  if (!is_mapped(old_bytes) && !is_mapped(new_bytes)) return realloc(p, new_bytes);
  if (is_mapped(old_bytes) && is_mapped(new_bytes)) {
    const size_t old_length = mapped_length(old_bytes);
    const size_t new_length = mapped_length(new_bytes);
    if (new_length == 0) return nullptr;
    if (new_length == old_length) return p;
    return move_mapping(p, old_length, new_length);
  }
  // Across the line between the two kinds: a fresh buffer and a copy.
  void* fresh = region_allocate(new_bytes);
  if (!fresh) return nullptr;
  memcpy(fresh, p, old_bytes < new_bytes ? old_bytes : new_bytes);
  region_free(p, old_bytes);
  return fresh;
}

void region_free(void* p, size_t bytes) {
  if (!p) return;
  if (is_mapped(bytes)) {
    munmap(p, mapped_length(bytes));
  } else {
    free(p);
  }
}

#else  // every buffer from the C library

void* region_allocate(size_t bytes) {
  return malloc(bytes);
}

void* region_allocate_zeroed(size_t bytes) {
  return calloc(1, bytes);
}

void* region_resize(void* p, size_t, size_t new_bytes) {
  return realloc(p, new_bytes);
}

void region_free(void* p, size_t) {
  free(p);
}

#endif

}  // namespace dbfast
