// What the plain scan of a definition line and the reporting scan share:
// the whitespace mask of sixteen bytes, "%d" on a run, and where a scan
// puts each token.

#ifndef FYL_READER_SCAN_PARTS_H_
#define FYL_READER_SCAN_PARTS_H_

#include <limits.h>
#include <stdint.h>

#include "reader/token_scanner.h"

// Runs of whitespace and of token characters are found sixteen bytes at a
// time where SSE2 is there (every x86-64 target); elsewhere, and for the last
// bytes of a text, byte by byte. Both give the same answers.
#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && \
    (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define FYL_SCAN_SIXTEEN 1
#endif

namespace fyl {

#if defined(FYL_SCAN_SIXTEEN)
// One bit per byte of the sixteen at `p`, set where the byte is whitespace.
inline unsigned SpaceMask(const char* p) {
  const __m128i bytes = _mm_loadu_si128((const __m128i*)p);
  const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
  // Tab to carriage return: bytes - '\t' is at most 4, unsigned.
  const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
  const __m128i control =
      _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
  return (unsigned)_mm_movemask_epi8(_mm_or_si128(blank, control));
}
#endif

// "%d" at `p`, whitespace already skipped: the end of the number, or null
// where no number stands.
inline const char* NumberEnd(const char* p, const char* end, int32_t* out) {
  if (p >= end) return nullptr;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  unsigned digit;
  if (p >= end || (digit = (unsigned)(unsigned char)*p - '0') > 9) return nullptr;
  // Accumulate the magnitude with headroom above INT32_MAX + 1, then clamp.
  int64_t magnitude = digit;
  while (++p < end && (digit = (unsigned)(unsigned char)*p - '0') <= 9) {
    if (magnitude <= (int64_t)INT32_MAX + 1) magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    *out = magnitude > (int64_t)INT32_MAX + 1 ? INT32_MIN : (int32_t)(-magnitude);
  } else {
    *out = magnitude > INT32_MAX ? INT32_MAX : (int32_t)magnitude;
  }
  return p;
}

// The places of kDefinitionTokens made addresses, for one scan.
struct TokenTargets {
  char* name;
  DefinitionRow* row;
  char* flagToken;

  char* Text(const DefinitionToken& token) const {
    if (token.place == kIntoName) return name;
    if (token.place == kIntoFlagToken) return flagToken;
    return reinterpret_cast<char*>(row) + token.rowOffset;
  }
  int32_t* Number(const DefinitionToken& token) const {
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(row) + token.rowOffset);
  }
};

}  // namespace fyl

#endif  // FYL_READER_SCAN_PARTS_H_
