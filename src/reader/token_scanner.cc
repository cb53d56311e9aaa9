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

// The runs of non-whitespace of a text, in order, from the bitmap of its
// whitespace (scan_paths.h): a word at a time, the bits where a run starts
// (a non-whitespace byte after whitespace or at the start) and where one
// ends (whitespace after non-whitespace). Starts and ends alternate; bits
// past the end are set, so the last run ends too.
struct RunWalker {
  const uint64_t* spaces;
  size_t words;
  size_t w;  // the word whose bits are taken now
  uint64_t starts, ends;

  void Enter(size_t word) {
    const uint64_t s = spaces[word];
    const uint64_t afterSpace = s << 1 | (word == 0 ? 1 : spaces[word - 1] >> 63);
    starts = ~s & afterSpace;
    ends = s & ~afterSpace;
    w = word;
  }

  // The next run, [*start, *end); false when no run is left.
  bool Next(size_t* start, size_t* end) {
    while (starts == 0) {
      if (w + 1 == words) return false;
      Enter(w + 1);
    }
    *start = w * kSpaceWordBytes + (size_t)__builtin_ctzll(starts);
    starts &= starts - 1;
    // A run that goes on past its word has no later start in that word.
    while (ends == 0) Enter(w + 1);
    *end = w * kSpaceWordBytes + (size_t)__builtin_ctzll(ends);
    ends &= ends - 1;
    return true;
  }
};

constexpr int LargestTokenSize() {
  int largest = 0;
  for (const DefinitionToken& token : kDefinitionTokens) {
    if (token.size > largest) largest = token.size;
  }
  return largest;
}
static_assert(DefinitionLineScan::kScanPadding >= (size_t)LargestTokenSize(),
              "a token's move stays inside the padding");
static_assert(DefinitionLineScan::kScanPadding >= kSpaceMapSlack,
              "the bitmap's loads stay inside the padding");
static_assert((size_t)kReadSlack >= DefinitionLineScan::kScanPadding,
              "the line reader's buffers have the padding");

// The tokens of a plain scan, from the runs of its text. Held in locals for
// the tokens of one call, so that the moves into the caller's buffers,
// which may alias anything, do not make the compiler store and reload it.
struct TokenRuns {
  const char* text;
  RunWalker walker;
  size_t pos;     // where the last token ended
  size_t runEnd;  // the end of the run it was in

  // Where the next token starts, and the end of the run it starts in:
  // inside the run the last token was cut from, or at the next run.
  bool Next(size_t* start, size_t* end) {
    if (pos < runEnd) {
      *start = pos;
      *end = runEnd;
      return true;
    }
    if (!walker.Next(start, end)) return false;
    runEnd = *end;
    return true;
  }

  // A text token of a buffer of `size` bytes; its length into `*length`.
  template <int size>
  bool TakeText(char* out, size_t* length) {
    size_t start, end;
    if (!Next(&start, &end)) return false;
    const size_t stop = end - start > size - 1 ? start + (size - 1) : end;
    memcpy(out, text + start, size);
    out[stop - start] = '\0';
    *length = stop - start;
    pos = stop;
    return true;
  }

  bool TakeNumber(int32_t* out) {
    size_t start, end;
    if (!Next(&start, &end)) return false;
    const char* p = NumberEnd(text + start, text + end, out);
    if (p == nullptr) return false;
    pos = (size_t)(p - text);
    return true;
  }
};

// Tokens `i` to the last of kDefinitionTokens. Returns how many were read.
// Each token's size and place are constants here, so that its move is one of
// a known size to a known column.
template <int i>
inline int TakeTokens(TokenRuns* runs, TokenTargets to) {
  if constexpr (i == kDefinitionTokenCount) {
    (void)runs, (void)to;
    return 0;
  } else {
    constexpr DefinitionToken token = kDefinitionTokens[i];
    bool taken;
    if constexpr (token.size == 0) {
      taken = runs->TakeNumber(to.Number(token));
    } else {
      size_t length;
      taken = runs->TakeText<token.size>(to.Text(token), &length);
    }
    if (!taken) return 0;
    return 1 + TakeTokens<i + 1>(runs, to);
  }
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

}  // namespace

DefinitionLineScan::DefinitionLineScan(const char* text, size_t length,
                                       const char* readable)
    : text_(text), length_(length), words_(SpaceWordsFor(length)), pos_(0), runEnd_(0) {
  if (readable == nullptr || (size_t)(readable - text) < length + kScanPadding) {
    memcpy(copy_, text, length);
    memset(copy_ + length, ' ', kScanPadding);
    text_ = copy_;
  }
  MapSpaces(CurrentScanPath(), text_, length_, spaces_);
  RunWalker walker = {spaces_, words_, 0, 0, 0};
  walker.Enter(0);
  w_ = walker.w;
  starts_ = walker.starts;
  ends_ = walker.ends;
}

bool DefinitionLineScan::TakeName(char* name, size_t* length) {
  TokenRuns runs = {text_, {spaces_, words_, w_, starts_, ends_}, pos_, runEnd_};
  if (!runs.TakeText<kDefinitionTokens[0].size>(name, length)) return false;
  w_ = runs.walker.w;
  starts_ = runs.walker.starts;
  ends_ = runs.walker.ends;
  pos_ = runs.pos;
  runEnd_ = runs.runEnd;
  return true;
}

int DefinitionLineScan::TakeRest(DefinitionRow* row, char* flagToken) {
  TokenRuns runs = {text_, {spaces_, words_, w_, starts_, ends_}, pos_, runEnd_};
  return TakeTokens<1>(&runs, {nullptr, row, flagToken});
}

int ScanDefinitionLine(const char* text, size_t length, char* name, DefinitionRow* row,
                       char* flagToken, DefinitionScan* report, const char* readable) {
  if (report != nullptr) {
    Cursor cursor = {text, text + length};
    memset(report, 0, sizeof *report);
    return ScanReportedTokens(&cursor, {name, row, flagToken}, 0, report);
  }
  DefinitionLineScan scan(text, length, readable);
  size_t nameLength;
  if (!scan.TakeName(name, &nameLength)) return 0;
  return 1 + scan.TakeRest(row, flagToken);
}

}  // namespace fyl
