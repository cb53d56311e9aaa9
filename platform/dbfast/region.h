// Memory for the store's large buffers: the arena, the row directory and the
// slot arrays.
//
// Up to kMappedRegion bytes a buffer comes from the C library, so that small
// tables stay small. Past that, on Linux, a buffer is a mapping of its own,
// which grows by moving its pages to a larger mapping (mremap), never by
// copying its bytes, and whose pages go back to the system when it is freed:
// a table that grew leaves nothing behind in the heap. Past kHugeRegion the
// mapping is aligned to 2 MiB and advised to be backed by transparent huge
// pages: filling a large table then takes one page fault per 2 MiB instead
// of one per 4 KiB, and a select's slot and row reads miss the TLB far less
// often; the first 2 MiB stay on ordinary pages. Elsewhere every buffer
// comes from the C library.
//
// A buffer is known by its address and its size, which the caller keeps and
// hands back: the size tells where the buffer came from.

#ifndef DBFAST_REGION_H_
#define DBFAST_REGION_H_

#include <stddef.h>

namespace dbfast {

constexpr size_t kMappedRegion = static_cast<size_t>(128) << 10;
constexpr size_t kHugeRegion = static_cast<size_t>(2) << 20;

// A buffer of `bytes` (at least 1), its contents undefined; null when memory
// runs out.
void* region_allocate(size_t bytes);

// The same, zero-filled.
void* region_allocate_zeroed(size_t bytes);

// Resizes the buffer `p` of `old_bytes` (null and 0 for none yet) to
// `new_bytes`, keeping the bytes both sizes cover, and returns its new
// address. Null when memory runs out; `p` is then unchanged.
void* region_resize(void* p, size_t old_bytes, size_t new_bytes);

// Releases the buffer `p` of `bytes`; null does nothing.
void region_free(void* p, size_t bytes);

}  // namespace dbfast

#endif  // DBFAST_REGION_H_
