// One pass over a lookup key: its bytes copied out, its length cut at 63
// characters and the start of its variant suffix; and, for the lookups that
// drop components, the places of its dots.
//
// With SSE2 the key is read in aligned 16-byte blocks, the first starting at
// or before the key, until the block that holds its terminator or its 64th
// byte. An aligned block never crosses a page boundary, so a read that
// passes the terminator stays on a page that holds key bytes; the bytes it
// reads past the terminator are never used (every mask is cut at the key's
// length first). Each block is compared with NUL and "#" once; the dots are
// found in the copy when a lookup first needs them. Elsewhere the key is
// read byte by byte.

#ifndef FYL_LOOKUP_KEY_SCAN_H_
#define FYL_LOOKUP_KEY_SCAN_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "table/definition_row.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define FYL_KEY_SCAN_SSE2 1
#else
#define FYL_KEY_SCAN_SSE2 0
#endif

// The aligned reads pass the key's end on purpose, within its page; address
// checking would take them for overflows.
#if defined(__clang__) || defined(__GNUC__)
#define FYL_READS_PAST_THE_END __attribute__((no_sanitize_address))
#else
#define FYL_READS_PAST_THE_END
#endif

namespace fyl {

// What the pass learns of a key.
struct KeyScan {
  // The key's bytes start at text + start; 16-byte reads from there up to
  // two columns' width (kNameSize * 2) stay inside.
  alignas(16) uint8_t text[2 * kNameSize + 16];
  uint32_t start;
  uint32_t length;      // of the key, at most kNameSize - 1
  uint32_t nameLength;  // up to its last "#", or the length when it has none
};

inline uint32_t LowestBit(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return (uint32_t)__builtin_ctzll(x);
#else
  uint32_t i = 0;
  while (!(x & 1u)) {
    x >>= 1;
    ++i;
  }
  return i;
#endif
}

inline uint32_t HighestBit(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return 63u - (uint32_t)__builtin_clzll(x);
#else
  uint32_t i = 63;
  while (!(x >> i)) --i;
  return i;
#endif
}

#if FYL_KEY_SCAN_SSE2

FYL_READS_PAST_THE_END inline void ScanKey(const char* key, KeyScan* scan) {
  const uintptr_t address = (uintptr_t)key;
  const uint32_t start = (uint32_t)(address & 15);
  const uint8_t* block = (const uint8_t*)(address - start);
  const __m128i nul = _mm_setzero_si128();
  const __m128i hash = _mm_set1_epi8('#');
  // Bits of the blocks read, bit i for byte i from `block` on: 80 at most,
  // the fifth block's in the high words.
  uint64_t nuls = 0, hashes = 0;
  uint32_t highNuls = 0, highHashes = 0;
  // The first block's bytes before the key are no key bytes.
  uint32_t before = (1u << start) - 1;
  for (uint32_t i = 0;; ++i) {
    const __m128i v = _mm_load_si128((const __m128i*)(block + 16 * i));
    _mm_store_si128((__m128i*)(scan->text + 16 * i), v);
    const uint32_t z = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)) & ~before;
    const uint32_t h = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(v, hash));
    before = 0;
    if (i == 4) {
      highNuls = z;
      highHashes = h;
      break;
    }
    nuls |= (uint64_t)z << (16 * i);
    hashes |= (uint64_t)h << (16 * i);
    // Whether the block holds the terminator, told by its lowest set bit
    // alone: the bits past it may stem from bytes past the key's end.
    if (LowestBit(z | 0x10000u) < 16) break;
    if (16 * (i + 1) >= start + kNameSize - 1) break;  // 63 key bytes read
  }
  // From the blocks' bits to the key's: shift out the bytes before it.
  // (The high words go in by two shifts, 1 and 63 - start, so that no shift
  // is by 64 and no branch is taken.)
  const uint64_t shiftedNuls =
      (nuls >> start) | (((uint64_t)highNuls << 1) << (63 - start));
  const uint64_t shiftedHashes =
      (hashes >> start) | (((uint64_t)highHashes << 1) << (63 - start));
  // The length: the first NUL, cut at 63 characters.
  const uint32_t length = LowestBit(shiftedNuls | ((uint64_t)1 << (kNameSize - 1)));
  const uint64_t inKey = ((uint64_t)1 << length) - 1;
  const uint64_t keyHashes = shiftedHashes & inKey;
  scan->start = start;
  scan->length = length;
  scan->nameLength = keyHashes ? HighestBit(keyHashes) : length;
}

// The dots of the key's name: bit i set when name byte i is a ".".
inline uint64_t DotsOf(const KeyScan& scan) {
  const uint8_t* name = scan.text + scan.start;
  const __m128i dot = _mm_set1_epi8('.');
  uint64_t dots = 0;
  for (uint32_t c = 0; c < 4; ++c) {
    const __m128i v = _mm_loadu_si128((const __m128i*)(name + 16 * c));
    dots |= (uint64_t)(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(v, dot)) << (16 * c);
  }
  return dots & (((uint64_t)1 << scan.nameLength) - 1);
}

#else

inline void ScanKey(const char* key, KeyScan* scan) {
  uint32_t length = 0;
  uint32_t nameLength = 0;
  bool hashSeen = false;
  for (; length < kNameSize - 1 && key[length] != '\0'; ++length) {
    const char c = key[length];
    scan->text[length] = (uint8_t)c;
    if (c == '#') {
      nameLength = length;
      hashSeen = true;
    }
  }
  scan->start = 0;
  scan->length = length;
  scan->nameLength = hashSeen ? nameLength : length;
}

inline uint64_t DotsOf(const KeyScan& scan) {
  uint64_t dots = 0;
  for (uint32_t i = 0; i < scan.nameLength; ++i) {
    if (scan.text[i] == '.') dots |= (uint64_t)1 << i;
  }
  return dots;
}

#endif

}  // namespace fyl

#endif  // FYL_LOOKUP_KEY_SCAN_H_
