#include "reader/token_scanner.h"

#include <limits.h>
#include <string.h>

#include "reader/line_reader.h"

// Runs of whitespace and of token characters are found sixteen bytes at a
// time where SSE2 is there (every x86-64 target); elsewhere, and for the last
// bytes of a text, byte by byte. Both give the same answers.
#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && \
    (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define FYL_SCAN_SIXTEEN 1
#endif

namespace fyl {
namespace {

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

// The end of the run of non-whitespace at `p`, but at most `limit`
// (`limit` <= `end`).
inline const char* WordEnd(const char* p, const char* limit, const char* end) {
#if defined(FYL_SCAN_SIXTEEN)
  while (end - p >= 16) {
    const unsigned space = SpaceMask(p);
    if (space != 0) {
      p += __builtin_ctz(space);
      return p < limit ? p : limit;
    }
    p += 16;
    if (p >= limit) return limit;
  }
#else
  (void)end;
#endif
  while (p < limit && !IsSpace((unsigned char)*p)) ++p;
  return p;
}

}  // namespace

const char* SkipSpaces(const char* p, const char* end) {
#if defined(FYL_SCAN_SIXTEEN)
  while (end - p >= 16) {
    const unsigned other = ~SpaceMask(p) & 0xFFFFu;
    if (other != 0) return p + __builtin_ctz(other);
    p += 16;
  }
#endif
  while (p < end && IsSpace((unsigned char)*p)) ++p;
  return p;
}

bool ScanWord(Cursor* cursor, char* out, int width) {
  const char* start = SkipSpaces(cursor->pos, cursor->end);
  cursor->pos = start;
  const char* limit = cursor->end - start > width ? start + width : cursor->end;
  const char* p = WordEnd(start, limit, cursor->end);
  if (p == start) return false;
  size_t length = (size_t)(p - start);
  memcpy(out, start, length);
  out[length] = '\0';
  cursor->pos = p;
  return true;
}

namespace {

// "%d" at `p`, whitespace already skipped: the end of the number, or null
// where no number stands.
inline const char* NumberEnd(const char* p, const char* end, int32_t* out) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end || *p < '0' || *p > '9') return nullptr;
  // Accumulate the magnitude with headroom above INT32_MAX + 1, then clamp.
  int64_t magnitude = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (magnitude <= (int64_t)INT32_MAX + 1) magnitude = magnitude * 10 + (*p - '0');
  }
  if (negative) {
    *out = magnitude > (int64_t)INT32_MAX + 1 ? INT32_MIN : (int32_t)(-magnitude);
  } else {
    *out = magnitude > INT32_MAX ? INT32_MAX : (int32_t)magnitude;
  }
  return p;
}

// The plain scan of tokens 2 to 9 works on a copy of the text followed by
// kPadding blanks, and with SSE2 on a bit per byte of it telling whitespace,
// made sixteen bytes at a time: the start and end of every token are then
// the next clear or set bit, found a word of 64 at a time. Every token is
// copied into its column in one move of the column's size, its terminator
// written after it (what the column holds behind the terminator does not
// count). The answers are those of ScanWord and ScanNumber on the text
// itself.
enum { kPaddedTextMax = kLineBufferSize, kPadding = 64 };

struct PaddedText {
  char bytes[kPaddedTextMax + kPadding];
  size_t length;
#if defined(FYL_SCAN_SIXTEEN)
  uint64_t spaces[kPaddedTextMax / 64 + 1];  // bit i: bytes[i] is whitespace
  size_t words;                              // length / 64 + 1
#endif

  void Fill(const char* text, size_t n) {
    memcpy(bytes, text, n);
    memset(bytes + n, ' ', kPadding);
    length = n;
#if defined(FYL_SCAN_SIXTEEN)
    // The words reach past the end, into the blanks of the padding.
    words = n / 64 + 1;
    for (size_t w = 0; w < words; ++w) {
      const char* b = bytes + 64 * w;
      spaces[w] = (uint64_t)SpaceMask(b) | (uint64_t)SpaceMask(b + 16) << 16 |
                  (uint64_t)SpaceMask(b + 32) << 32 | (uint64_t)SpaceMask(b + 48) << 48;
    }
#endif
  }

  // The first non-whitespace at or after `at`, or `length`.
  size_t Skip(size_t at) const {
#if defined(FYL_SCAN_SIXTEEN)
    size_t w = at >> 6;
    uint64_t bits = ~spaces[w] & (~0ull << (at & 63));
    while (bits == 0) {
      if (++w == words) return length;
      bits = ~spaces[w];
    }
    return (w << 6) + (size_t)__builtin_ctzll(bits);
#else
    while (at < length && IsSpace((unsigned char)bytes[at])) ++at;
    return at;
#endif
  }

  // The end of the run of non-whitespace at `at` (< `length`); the padding
  // ends every run.
  size_t RunEnd(size_t at) const {
#if defined(FYL_SCAN_SIXTEEN)
    size_t w = at >> 6;
    uint64_t bits = spaces[w] & (~0ull << (at & 63));
    while (bits == 0) bits = spaces[++w];
    return (w << 6) + (size_t)__builtin_ctzll(bits);
#else
    while (!IsSpace((unsigned char)bytes[at])) ++at;
    return at;
#endif
  }

  // A text token of a column of `size` bytes (width size - 1).
  template <int size>
  bool Word(size_t* at, char* out) const {
    const size_t start = Skip(*at);
    *at = start;
    if (start >= length) return false;
    size_t stop = RunEnd(start);
    if (stop - start > size - 1) stop = start + (size - 1);
    memcpy(out, bytes + start, size);
    out[stop - start] = '\0';
    *at = stop;
    return true;
  }

  bool Number(size_t* at, int32_t* out) const {
    const size_t start = Skip(*at);
    *at = start;
    const char* p = NumberEnd(bytes + start, bytes + length, out);
    if (p == nullptr) return false;
    *at = (size_t)(p - bytes);
    return true;
  }
};

int ScanPaddedTokens(Cursor* cursor, DefinitionRow* row, char* token4) {
  PaddedText text;
  text.Fill(cursor->pos, (size_t)(cursor->end - cursor->pos));
  size_t at = 0;
  int read = 0;
  do {
    if (!text.Word<kWordSize>(&at, row->valueType)) break;
    read = 1;
    if (!text.Word<kWordSize>(&at, row->valueClass)) break;
    read = 2;
    if (!text.Word<kWordSize>(&at, token4)) break;
    read = 3;
    if (!text.Number(&at, &row->length)) break;
    read = 4;
    if (!text.Number(&at, &row->precision)) break;
    read = 5;
    if (!text.Word<kTextSize>(&at, row->text1)) break;
    read = 6;
    if (!text.Word<kTextSize>(&at, row->text2)) break;
    read = 7;
    if (!text.Word<kTextSize>(&at, row->text3)) break;
    read = 8;
  } while (false);
  cursor->pos += at;
  return read;
}

}  // namespace

bool ScanNumber(Cursor* cursor, int32_t* out) {
  cursor->SkipSpace();
  const char* p = NumberEnd(cursor->pos, cursor->end, out);
  if (p == nullptr) return false;
  cursor->pos = p;
  return true;
}

namespace {

// The report side of a scan: it runs only when a report is asked for, and
// walks the pattern with the same ScanWord and ScanNumber as the plain scan.

size_t RunLength(const char* p, const char* end) {
  const char* start = p;
  while (p < end && !IsSpace((unsigned char)*p)) ++p;
  return (size_t)(p - start);
}

// Whether the number token [text, end) stands for a value ScanNumber clamped.
bool Saturates(const char* text, const char* end) {
  bool negative = false;
  if (text < end && (*text == '+' || *text == '-')) {
    negative = *text == '-';
    ++text;
  }
  while (end - text > 1 && *text == '0') ++text;
  size_t digits = (size_t)(end - text);
  if (digits != 10) return digits > 10;
  return memcmp(text, negative ? "2147483648" : "2147483647", 10) > 0;
}

// The text after the cursor to the end, trailing whitespace left out.
size_t TrimmedLength(const char* text, const char* end) {
  while (end > text && IsSpace((unsigned char)end[-1])) --end;
  return (size_t)(end - text);
}

void RecordToken(ScannedToken* token, const char* start, const Cursor& cursor,
                 int width) {
  token->text = start;
  token->length = (size_t)(cursor.pos - start);
  token->runLength = RunLength(start, cursor.end);
  token->width = width;
  token->saturated = width == 0 && Saturates(start, cursor.pos);
}

int ScanReportedTokens(Cursor* cursor, DefinitionRow* row, char* token4,
                       DefinitionScan* report) {
  struct Slot {
    char* word;  // a text token of `width`, or else the number `number`
    int32_t* number;
    int width;
  };
  const Slot slots[8] = {
      {row->valueType, nullptr, kWordSize - 1},
      {row->valueClass, nullptr, kWordSize - 1},
      {token4, nullptr, kWordSize - 1},
      {nullptr, &row->length, 0},
      {nullptr, &row->precision, 0},
      {row->text1, nullptr, kTextSize - 1},
      {row->text2, nullptr, kTextSize - 1},
      {row->text3, nullptr, kTextSize - 1},
  };
  int first = report->count;
  int read = 0;
  for (; read < 8; ++read) {
    cursor->SkipSpace();
    const char* start = cursor->pos;
    const Slot& slot = slots[read];
    bool ok = slot.word != nullptr ? ScanWord(cursor, slot.word, slot.width)
                                   : ScanNumber(cursor, slot.number);
    if (!ok) {
      if (!cursor->AtEnd()) {
        report->stop = start;
        report->stopLength = TrimmedLength(start, cursor->end);
      }
      break;
    }
    if (first + read < 9) {
      RecordToken(&report->tokens[first + read], start, *cursor, slot.width);
    }
  }
  if (read == 8) {
    cursor->SkipSpace();
    if (!cursor->AtEnd()) {
      report->rest = cursor->pos;
      report->restLength = TrimmedLength(cursor->pos, cursor->end);
    }
  }
  report->count += read;
  return read;
}

}  // namespace

int ScanDefinitionTokens(Cursor* cursor, DefinitionRow* row, char* token4,
                         DefinitionScan* report) {
  if (report != nullptr) return ScanReportedTokens(cursor, row, token4, report);
  if (cursor->end - cursor->pos <= kPaddedTextMax) {
    return ScanPaddedTokens(cursor, row, token4);
  }
  if (!ScanWord(cursor, row->valueType, kWordSize - 1)) return 0;
  if (!ScanWord(cursor, row->valueClass, kWordSize - 1)) return 1;
  if (!ScanWord(cursor, token4, kWordSize - 1)) return 2;
  if (!ScanNumber(cursor, &row->length)) return 3;
  if (!ScanNumber(cursor, &row->precision)) return 4;
  if (!ScanWord(cursor, row->text1, kTextSize - 1)) return 5;
  if (!ScanWord(cursor, row->text2, kTextSize - 1)) return 6;
  if (!ScanWord(cursor, row->text3, kTextSize - 1)) return 7;
  return 8;
}

int ScanDefinitionLine(const char* text, size_t length, char* name, DefinitionRow* row,
                       char* token4, DefinitionScan* report) {
  Cursor cursor = {text, text + length};
  if (report != nullptr) {
    memset(report, 0, sizeof *report);
    cursor.SkipSpace();
    const char* start = cursor.pos;
    if (!ScanWord(&cursor, name, kNameSize - 1)) return 0;
    RecordToken(&report->tokens[0], start, cursor, kNameSize - 1);
    report->count = 1;
    return 1 + ScanDefinitionTokens(&cursor, row, token4, report);
  }
  if (!ScanWord(&cursor, name, kNameSize - 1)) return 0;
  return 1 + ScanDefinitionTokens(&cursor, row, token4);
}

}  // namespace fyl
