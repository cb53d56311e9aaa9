#include "reader/token_scanner.h"

#include <limits.h>
#include <string.h>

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

}  // namespace

bool ScanNumber(Cursor* cursor, int32_t* out) {
  cursor->SkipSpace();
  const char* p = NumberEnd(cursor->pos, cursor->end, out);
  if (p == nullptr) return false;
  cursor->pos = p;
  return true;
}

namespace {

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

// The width a report tells for a token.
int WidthOf(const DefinitionToken& token) {
  return token.size == 0 ? 0 : token.size - 1;
}

// The plain scan works on a copy of the text followed by kPadding blanks.
// The padding ends every run, so that finding the end of one needs no bound,
// and lets every token be copied into its column in one move of the column's
// size, its terminator written after it (what the column holds behind the
// terminator does not count). The answers are those of ScanWord and
// ScanNumber on the text itself.
enum { kPaddedTextMax = kMaxLineLength, kPadding = 64 };

constexpr int LargestTokenSize() {
  int largest = 0;
  for (const DefinitionToken& token : kDefinitionTokens) {
    if (token.size > largest) largest = token.size;
  }
  return largest;
}
static_assert(kPadding >= LargestTokenSize(), "a token's move stays inside the padding");

struct PaddedText {
  char bytes[kPaddedTextMax + kPadding];
  size_t length;

  void Fill(const char* text, size_t n) {
    memcpy(bytes, text, n);
    memset(bytes + n, ' ', kPadding);
    length = n;
  }
};

// How a scan path finds runs in a padded text: Skip(at) is the first
// non-whitespace at or after `at`, or the length; RunEnd(at), for `at`
// before the length, the end of the run of non-whitespace there.

// Byte by byte, on every target.
struct BytewiseRuns {
  const PaddedText& text;

  size_t Skip(size_t at) const {
    while (at < text.length && IsSpace((unsigned char)text.bytes[at])) ++at;
    return at;
  }
  size_t RunEnd(size_t at) const {
    while (!IsSpace((unsigned char)text.bytes[at])) ++at;
    return at;
  }
};

#if defined(FYL_SCAN_SIXTEEN)
// In a bitmap of the whitespace, bit i set where byte i is: the start and
// end of a run are the next clear or set bit, found a word of 64 at a time.
// Only the making of the bitmap depends on the vector width: a wider fill
// goes beside FillSse2.
struct SpaceBitmap {
  uint64_t spaces[kPaddedTextMax / 64 + 1];
  size_t words;  // length / 64 + 1: the last reaches into the padding's blanks
  size_t length;

  void FillSse2(const PaddedText& text) {
    length = text.length;
    words = text.length / 64 + 1;
    for (size_t w = 0; w < words; ++w) {
      const char* b = text.bytes + 64 * w;
      spaces[w] = (uint64_t)SpaceMask(b) | (uint64_t)SpaceMask(b + 16) << 16 |
                  (uint64_t)SpaceMask(b + 32) << 32 | (uint64_t)SpaceMask(b + 48) << 48;
    }
  }

  size_t Skip(size_t at) const {
    size_t w = at >> 6;
    uint64_t bits = ~spaces[w] & (~0ull << (at & 63));
    while (bits == 0) {
      if (++w == words) return length;
      bits = ~spaces[w];
    }
    return (w << 6) + (size_t)__builtin_ctzll(bits);
  }

  size_t RunEnd(size_t at) const {
    size_t w = at >> 6;
    uint64_t bits = spaces[w] & (~0ull << (at & 63));
    while (bits == 0) bits = spaces[++w];
    return (w << 6) + (size_t)__builtin_ctzll(bits);
  }
};
#endif

// A text token of a buffer of `size` bytes.
template <int size, class Runs>
inline bool TakeText(const PaddedText& text, const Runs& runs, size_t* at, char* out) {
  const size_t start = runs.Skip(*at);
  *at = start;
  if (start >= text.length) return false;
  size_t stop = runs.RunEnd(start);
  if (stop - start > size - 1) stop = start + (size - 1);
  memcpy(out, text.bytes + start, size);
  out[stop - start] = '\0';
  *at = stop;
  return true;
}

template <class Runs>
inline bool TakeNumber(const PaddedText& text, const Runs& runs, size_t* at,
                       int32_t* out) {
  const size_t start = runs.Skip(*at);
  *at = start;
  const char* p = NumberEnd(text.bytes + start, text.bytes + text.length, out);
  if (p == nullptr) return false;
  *at = (size_t)(p - text.bytes);
  return true;
}

// Tokens `i` to the last of kDefinitionTokens, from `*at`. Returns how many
// were read. Each token's size and place are constants here, so that its
// move is one of a known size to a known column.
template <int i, class Runs>
inline int TakeTokens(const PaddedText& text, const Runs& runs, size_t* at,
                      TokenTargets to) {
  if constexpr (i == kDefinitionTokenCount) {
    (void)text, (void)runs, (void)at, (void)to;
    return 0;
  } else {
    constexpr DefinitionToken token = kDefinitionTokens[i];
    bool taken;
    if constexpr (token.size == 0) {
      taken = TakeNumber(text, runs, at, to.Number(token));
    } else {
      taken = TakeText<token.size>(text, runs, at, to.Text(token));
    }
    if (!taken) return 0;
    return 1 + TakeTokens<i + 1>(text, runs, at, to);
  }
}

#if defined(FYL_SCAN_SIXTEEN)
constexpr ScanPath kFastestScan = kSse2Scan;
#else
constexpr ScanPath kFastestScan = kBytewiseScan;
#endif

// Tokens 2 to 9 from the cursor, by `path`.
template <ScanPath path>
int ScanPlainTokens(Cursor* cursor, TokenTargets to) {
  PaddedText text;
  text.Fill(cursor->pos, (size_t)(cursor->end - cursor->pos));
  size_t at = 0;
  int read;
#if defined(FYL_SCAN_SIXTEEN)
  if constexpr (path == kSse2Scan) {
    SpaceBitmap runs;
    runs.FillSse2(text);
    read = TakeTokens<1>(text, runs, &at, to);
  } else
#endif
  {
    read = TakeTokens<1>(text, BytewiseRuns{text}, &at, to);
  }
  cursor->pos += at;
  return read;
}

// The report side of a scan: it runs only when a report is asked for, and
// walks kDefinitionTokens with the same ScanWord and ScanNumber as the plain
// scan.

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

// Tokens `first` to the last of kDefinitionTokens, from the cursor, recorded
// from report->tokens[report->count] on.
int ScanReportedTokens(Cursor* cursor, const TokenTargets& to, int first,
                       DefinitionScan* report) {
  const int recorded = report->count;
  int read = 0;
  for (int i = first; i < kDefinitionTokenCount; ++i) {
    const DefinitionToken& token = kDefinitionTokens[i];
    cursor->SkipSpace();
    const char* start = cursor->pos;
    bool ok = token.size != 0 ? ScanWord(cursor, to.Text(token), token.size - 1)
                              : ScanNumber(cursor, to.Number(token));
    if (!ok) {
      if (!cursor->AtEnd()) {
        report->stop = start;
        report->stopLength = TrimmedLength(start, cursor->end);
      }
      break;
    }
    if (recorded + read < kDefinitionTokenCount) {
      RecordToken(&report->tokens[recorded + read], start, *cursor, WidthOf(token));
    }
    ++read;
  }
  if (first + read == kDefinitionTokenCount) {
    cursor->SkipSpace();
    if (!cursor->AtEnd()) {
      report->rest = cursor->pos;
      report->restLength = TrimmedLength(cursor->pos, cursor->end);
    }
  }
  report->count += read;
  return read;
}

bool ScanName(Cursor* cursor, char* name) {
  return ScanWord(cursor, name, WidthOf(kDefinitionTokens[0]));
}

}  // namespace

int ScanDefinitionTokens(Cursor* cursor, DefinitionRow* row, char* flagToken,
                         DefinitionScan* report) {
  const TokenTargets to = {nullptr, row, flagToken};
  if (report != nullptr) return ScanReportedTokens(cursor, to, 1, report);
  return ScanPlainTokens<kFastestScan>(cursor, to);
}

int ScanDefinitionLine(const char* text, size_t length, char* name, DefinitionRow* row,
                       char* flagToken, DefinitionScan* report) {
  Cursor cursor = {text, text + length};
  if (report != nullptr) {
    memset(report, 0, sizeof *report);
    return ScanReportedTokens(&cursor, {name, row, flagToken}, 0, report);
  }
  if (!ScanName(&cursor, name)) return 0;
  return 1 + ScanDefinitionTokens(&cursor, row, flagToken);
}

bool HasScanPath(ScanPath path) {
  switch (path) {
    case kBytewiseScan:
      return true;
    case kSse2Scan:
      return kFastestScan == kSse2Scan;
    default:
      return false;
  }
}

int ScanDefinitionLineBy(ScanPath path, const char* text, size_t length, char* name,
                         DefinitionRow* row, char* flagToken) {
  Cursor cursor = {text, text + length};
  if (!ScanName(&cursor, name)) return 0;
  const TokenTargets to = {nullptr, row, flagToken};
  if (path == kBytewiseScan) return 1 + ScanPlainTokens<kBytewiseScan>(&cursor, to);
  return 1 + ScanPlainTokens<kFastestScan>(&cursor, to);
}

}  // namespace fyl
