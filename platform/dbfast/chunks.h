// 16-byte chunks: the unit in which the store's fast paths hash, compare and
// move the texts of columns that are whole chunks (16, 32, 48 or 64 bytes).
//
// With SSE2 a chunk is one vector register; elsewhere two 64-bit words,
// with the same results. Loads and stores move 16 bytes at any alignment;
// callers make sure that all 16 may be touched.

#ifndef DBFAST_CHUNKS_H_
#define DBFAST_CHUNKS_H_

#include <stdint.h>
#include <string.h>

#include "bytes.h"

namespace dbfast {

constexpr uint32_t kChunk = 16;
// The widest column, in chunks, that the fast paths take.
constexpr uint32_t kMaxColumnChunks = 4;

// 64 bytes of 0xFF and then 64 zero bytes: the 16 bytes at 64 - n keep the
// first n bytes of a chunk and clear the rest, for any n from -48 to 64.
alignas(16) inline constexpr uint8_t kKeepTable[128] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

#if DBFAST_HAVE_SSE2

struct Chunk {
  __m128i v;
};

inline Chunk load_chunk(const uint8_t* p) {
  return Chunk{_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}

inline void store_chunk(uint8_t* p, Chunk c) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c.v);
}

// The mask that keeps the first n bytes, -48 <= n <= 64 (all for n >= 16,
// none for n <= 0).
inline Chunk keep_mask(int32_t n) {
  return load_chunk(kKeepTable + 64 - n);
}

inline Chunk and_chunks(Chunk a, Chunk b) {
  return Chunk{_mm_and_si128(a.v, b.v)};
}

inline Chunk zero_chunk() {
  return Chunk{_mm_setzero_si128()};
}

inline Chunk xor_chunks(Chunk a, Chunk b) {
  return Chunk{_mm_xor_si128(a.v, b.v)};
}

// Bit i set when byte i is zero.
inline uint32_t zero_bits(Chunk c) {
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(c.v, _mm_setzero_si128())));
}

inline bool same_chunks(Chunk a, Chunk b) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(a.v, b.v)) == 0xFFFF;
}

inline uint64_t low_word(Chunk c) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(c.v));
}

inline uint64_t high_word(Chunk c) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(c.v, c.v)));
}

#else

struct Chunk {
  uint64_t lo, hi;
};

inline Chunk load_chunk(const uint8_t* p) {
  return Chunk{load_word(p), load_word(p + 8)};
}

inline void store_chunk(uint8_t* p, Chunk c) {
  store_word(p, c.lo);
  store_word(p + 8, c.hi);
}

inline Chunk keep_mask(int32_t n) {
  return load_chunk(kKeepTable + 64 - n);
}

inline Chunk and_chunks(Chunk a, Chunk b) {
  return Chunk{a.lo & b.lo, a.hi & b.hi};
}

inline Chunk zero_chunk() {
  return Chunk{0, 0};
}

inline Chunk xor_chunks(Chunk a, Chunk b) {
  return Chunk{a.lo ^ b.lo, a.hi ^ b.hi};
}

inline uint32_t zero_bits(Chunk c) {
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    if (((c.lo >> (8 * i)) & 0xFF) == 0) bits |= 1u << i;
    if (((c.hi >> (8 * i)) & 0xFF) == 0) bits |= 1u << (8 + i);
  }
  return bits;
}

inline bool same_chunks(Chunk a, Chunk b) {
  return a.lo == b.lo && a.hi == b.hi;
}

inline uint64_t low_word(Chunk c) {
  return c.lo;
}

inline uint64_t high_word(Chunk c) {
  return c.hi;
}

#endif

// The 16 bytes at `keep_row(n) + 16 * c` keep the bytes of chunk c of a text
// of n bytes (n <= 64, c < 4). The address is made once and hidden from
// the optimiser, which would otherwise rebuild it for every chunk.
inline const uint8_t* keep_row(uint32_t n) {
  const uint8_t* keep = kKeepTable + 64 - n;
#if defined(__GNUC__) || defined(__clang__)
  __asm__("" : "+r"(keep));
#endif
  return keep;
}

// The length of the text that starts in `c`: its first zero byte, or 16.
inline uint32_t chunk_text_length(Chunk c) {
  return lowest_bit64(static_cast<uint64_t>(zero_bits(c)) | 0x10000u);
}

}  // namespace dbfast

#endif  // DBFAST_CHUNKS_H_
