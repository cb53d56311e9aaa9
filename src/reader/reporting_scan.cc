// The reporting scan of a definition line, for the tools and the tests:
// "%Ns" and "%d" on a cursor, and ScanDefinitionLine, which with a report
// records every token it reads. The host's loads never call it.

#include <string.h>

#include "reader/scan_parts.h"
#include "reader/token_scanner.h"

namespace fyl {
namespace {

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

bool ScanNumber(Cursor* cursor, int32_t* out) {
  cursor->SkipSpace();
  const char* p = NumberEnd(cursor->pos, cursor->end, out);
  if (p == nullptr) return false;
  cursor->pos = p;
  return true;
}

namespace {

// The width a report tells for a token.
int WidthOf(const DefinitionToken& token) {
  return token.size == 0 ? 0 : token.size - 1;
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
  // The token holds no whitespace: its run goes on only where it was cut.
  token->runLength = token->length + RunLength(cursor.pos, cursor.end);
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
