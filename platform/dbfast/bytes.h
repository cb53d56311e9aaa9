// Word-at-a-time helpers for the short texts the store moves around.
//
// Key texts and column texts are mostly shorter than 64 bytes, where a call
// to memchr, memcpy or memcmp costs more than the work itself. These work in
// words, with fixed-size memcpy (which compilers turn into plain loads and
// stores), and never touch a byte outside the range given, except the chunk
// moves further down, whose callers leave them room. Longer texts go to the
// C library.

#ifndef DBFAST_BYTES_H_
#define DBFAST_BYTES_H_

#include <stdint.h>
#include <string.h>

// DBFAST_NO_SSE2 takes the portable paths on a host that has SSE2, to test
// them there.
#if !defined(DBFAST_NO_SSE2) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define DBFAST_HAVE_SSE2 1
#else
#define DBFAST_HAVE_SSE2 0
#endif

namespace dbfast {

// An 8-byte word with p[0] as its lowest byte, whatever the host's order.
inline uint64_t load_word(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word |= static_cast<uint64_t>(p[i]) << (8 * i);
#else
  uint64_t word;
  memcpy(&word, p, 8);
#endif
  return word;
}

// Stores `word` with its lowest byte at p[0], as load_word reads it.
inline void store_word(uint8_t* p, uint64_t word) {
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
#else
  memcpy(p, &word, 8);
#endif
}

// The high bit of every zero byte of `word` set, and possibly of later bytes
// too (a borrow can spill past the first zero byte, never before it).
inline uint64_t zero_byte_marks(uint64_t word) {
  return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// Which byte of a word holds the first mark of a nonzero zero_byte_marks.
inline uint32_t first_marked_byte(uint64_t marks) {
  const uint64_t below = (marks & (0 - marks)) - 1;  // bits under the first mark
  return static_cast<uint32_t>(
             ((below & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56) -
         1;
}

// A text's length inside its column: up to its NUL, or the whole column.
inline uint32_t text_length(const uint8_t* text, uint32_t size) {
  uint32_t i = 0;
  for (; size - i >= 8; i += 8) {
    const uint64_t marks = zero_byte_marks(load_word(text + i));
    if (marks != 0) return i + first_marked_byte(marks);
  }
  for (; i < size; ++i) {
    if (text[i] == 0) return i;
  }
  return size;
}

// Copies of up to 64 bytes are two fixed-size moves from each end, which
// overlap in the middle: a handful of instructions and one branch per size
// class, whatever the length within it.
inline void copy_bytes(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n > 64) {
    memcpy(to, from, n);
  } else if (n > 32) {
    memcpy(to, from, 32);
    memcpy(to + n - 32, from + n - 32, 32);
  } else if (n > 16) {
    memcpy(to, from, 16);
    memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    memcpy(to, from, 8);
    memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    memcpy(to, from, 4);
    memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// A hint that `p` will be read soon; nothing where the compiler has no way
// to say so.
inline void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The position of the lowest set bit of a nonzero `x`.
inline uint32_t lowest_bit64(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return static_cast<uint32_t>(__builtin_ctzll(x));
#else
  uint32_t i = 0;
  while (!(x & 1u)) {
    x >>= 1;
    ++i;
  }
  return i;
#endif
}

// Clears `n` bytes: 16 at a time where SSE2 is there, without a call.
inline void zero_bytes(uint8_t* p, size_t n) {
#if DBFAST_HAVE_SSE2
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; n - i >= 16; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
  if (i < n) memset(p + i, 0, n - i);
#else
  memset(p, 0, n);
#endif
}

// Column texts that are whole 16-byte chunks move chunk by chunk, with no
// length-dependent branch: the caller guarantees that the 16 * chunks bytes
// at both ends may be read or written, whatever the text's length.

// Copies a column's text up to its terminator (or the column's end) to `to`,
// and returns its length. Moves the whole column, with no branch on the
// text: up to 16 * chunks bytes at `to` change, however short the text.
template <uint32_t chunks>
inline uint32_t pack_chunks(uint8_t* to, const uint8_t* from) {
#if DBFAST_HAVE_SSE2
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeros = 0;
  for (uint32_t c = 0; c < chunks; ++c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * c), v);
    zeros |= static_cast<uint64_t>(
                 static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))))
             << (16 * c);
  }
  return zeros != 0 ? lowest_bit64(zeros) : 16 * chunks;
#else
  for (uint32_t k = 0; k < 2 * chunks; ++k) {
    const uint64_t word = load_word(from + 8 * k);
    store_word(to + 8 * k, word);
    const uint64_t marks = zero_byte_marks(word);
    if (marks != 0) return 8 * k + first_marked_byte(marks);
  }
  return 16 * chunks;
#endif
}

// Writes a text of `n` bytes (n <= 16 * chunks) into a column of 16 * chunks
// bytes, zero bytes after it. Reads 16 * chunks bytes at `from`.
template <uint32_t chunks>
inline void unpack_chunks(uint8_t* to, const uint8_t* from, uint32_t n) {
#if DBFAST_HAVE_SSE2
  // 16 bytes at kKeep + 16 - k keep the first k bytes of a chunk.
  static const uint8_t kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (uint32_t c = 0; c < chunks; ++c) {
    const uint32_t left = n > 16 * c ? n - 16 * c : 0;
    const __m128i keep = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(kKeep + 16 - (left < 16 ? left : 16)));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * c), _mm_and_si128(v, keep));
  }
#else
  for (uint32_t k = 0; k < 2 * chunks; ++k) {
    const uint32_t left = n > 8 * k ? n - 8 * k : 0;
    const uint64_t keep =
        left >= 8 ? ~0ull : (static_cast<uint64_t>(1) << (8 * left)) - 1;
    store_word(to + 8 * k, load_word(from + 8 * k) & keep);
  }
#endif
}

inline bool equal_words(const uint8_t* a, const uint8_t* b) {
  uint64_t x, y;
  memcpy(&x, a, 8);
  memcpy(&y, b, 8);
  return x == y;
}

// Compares like copy_bytes copies: the first and the last words, then, for
// longer texts, the words in between.
inline bool equal_bytes(const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n > 64) return memcmp(a, b, n) == 0;
  if (n >= 8) {
    if (!equal_words(a, b) || !equal_words(a + n - 8, b + n - 8)) return false;
    for (uint32_t i = 8; i + 8 < n; i += 8) {
      if (!equal_words(a + i, b + i)) return false;
    }
    return true;
  }
  if (n >= 4) {
    uint32_t u, v, w, z;
    memcpy(&u, a, 4);
    memcpy(&v, b, 4);
    memcpy(&w, a + n - 4, 4);
    memcpy(&z, b + n - 4, 4);
    return u == v && w == z;
  }
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

}  // namespace dbfast

#endif  // DBFAST_BYTES_H_
