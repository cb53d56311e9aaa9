#include "reader/token_scanner.h"

#include <limits.h>
#include <string.h>

#include "reader/scan_parts.h"

namespace fyl {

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

namespace {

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

}  // namespace fyl
