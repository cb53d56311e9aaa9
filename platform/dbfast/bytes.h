// Word-at-a-time helpers for the short texts the store moves around.
//
// Key texts and column texts are mostly shorter than 64 bytes, where a call
// to memchr, memcpy or memcmp costs more than the work itself. These work in
// words, with fixed-size memcpy (which compilers turn into plain loads and
// stores), and never touch a byte outside the range given. Longer texts go
// to the C library.

#ifndef DBFAST_BYTES_H_
#define DBFAST_BYTES_H_

#include <stdint.h>
#include <string.h>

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
