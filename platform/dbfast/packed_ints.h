// The integers of a packed row (table.h): each integer column, in column
// order, in one byte when its value lies in [-64, 63] and in five otherwise.
//   short  the value's low 7 bits; the top bit clear
//   wide   0x80, then the value's 4 bytes (native order)
// Most integers a table holds are small (lengths, counts, flags), so this
// takes a row of four integer columns from 16 bytes to 4, and four short
// integers are told apart from any other by one test of their four top bits.
// The integers follow the texts, so that a text's place stays the sum of the
// lengths before it, known without reading an integer.

#ifndef DBFAST_PACKED_INTS_H_
#define DBFAST_PACKED_INTS_H_

#include <stdint.h>
#include <string.h>

#include "bytes.h"

namespace dbfast {

constexpr uint32_t kWideInt = 5;  // the most bytes one integer takes
constexpr uint8_t kWideMark = 0x80;

inline bool is_short_int(int32_t value) {
  return static_cast<uint32_t>(value) + 64 < 128;
}

// Writes the integer at `from` (4 bytes, native order) at `out`; returns the
// byte after it.
inline uint8_t* put_int(uint8_t* out, const uint8_t* from) {
  int32_t value;
  memcpy(&value, from, 4);
  if (is_short_int(value)) {
    *out = static_cast<uint8_t>(value & 0x7F);
    return out + 1;
  }
  *out = kWideMark;
  memcpy(out + 1, from, 4);
  return out + kWideInt;
}

// Reads the integer at `in` into `to` (4 bytes); returns the byte after it.
inline const uint8_t* take_int(uint8_t* to, const uint8_t* in) {
  if (*in & kWideMark) {
    memcpy(to, in + 1, 4);
    return in + kWideInt;
  }
  // The 7 bits, sign-extended.
  const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(*in) << 25) >> 25;
  memcpy(to, &value, 4);
  return in + 1;
}

// The bytes after the packed integer at `in`.
inline const uint8_t* skip_int(const uint8_t* in) {
  return in + ((*in & kWideMark) ? kWideInt : 1);
}

// The `size` bytes of integers side by side at `from` (size / 4 of them),
// packed at `out`; returns the byte after them.
inline uint8_t* put_ints(uint8_t* out, const uint8_t* from, uint32_t size) {
  for (uint32_t at = 0; at < size; at += 4) out = put_int(out, from + at);
  return out;
}

inline const uint8_t* take_ints(uint8_t* to, const uint8_t* in, uint32_t size) {
  for (uint32_t at = 0; at < size; at += 4) in = take_int(to + at, in);
  return in;
}

// Four integers side by side, the run of kCommonShape (chunked_rows.h): four
// short ones move in a few vector steps, others one by one. Both read or
// write up to 20 bytes at the packed side, 16 at the other.
inline uint8_t* put_four_ints(uint8_t* out, const uint8_t* from) {
#if DBFAST_HAVE_SSE2
  // Saturated to bytes, each of the four repeated: a byte in [-64, 63], and
  // no other (a saturated one is -128 or 127), keeps its top bit clear
  // when 64 is added.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i words = _mm_packs_epi32(v, v);
  const __m128i bytes = _mm_packs_epi16(words, words);
  if (_mm_movemask_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(64))) == 0) {
    const uint32_t four = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) & 0x7F7F7F7Fu;
    memcpy(out, &four, 4);
    return out + 4;
  }
#endif
  return put_ints(out, from, 16);
}

inline const uint8_t* take_four_ints(uint8_t* to, const uint8_t* in) {
  uint32_t four;
  memcpy(&four, in, 4);
  if ((four & 0x80808080u) != 0) return take_ints(to, in, 16);
#if DBFAST_HAVE_SSE2
  // Each byte spread over its 32-bit lane, its 7 bits shifted to the top and
  // back, sign-extending them.
  __m128i v = _mm_cvtsi32_si128(static_cast<int32_t>(four));
  v = _mm_unpacklo_epi8(v, v);
  v = _mm_unpacklo_epi16(v, v);
  v = _mm_srai_epi32(_mm_slli_epi32(v, 25), 25);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
#else
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(in[i]) << 25) >> 25;
    memcpy(to + 4 * i, &value, 4);
  }
#endif
  return in + 4;
}

}  // namespace dbfast

#endif  // DBFAST_PACKED_INTS_H_
