// The token scanner: formatted input with field widths, as the format uses it.
//
// A definition line is read as if by the scan pattern
//   "%63s %15s %15s %15s %d %d %63s %63s %63s"
// over the text of the line:
//   - runs of whitespace between tokens are skipped;
//   - a text token is a run of non-whitespace characters and takes at most
//     its width; the rest of a longer run is read as the next token;
//   - a number token is an optional sign and at least one decimal digit, and
//     ends at the first non-digit, the rest of the run being the next token;
//     where no number stands, the scan ends, and that token and all after it
//     are absent. A number outside the signed 32-bit range saturates.
// Absent tokens write nothing: the caller's value stays.

#ifndef FYL_READER_TOKEN_SCANNER_H_
#define FYL_READER_TOKEN_SCANNER_H_

#include <stddef.h>
#include <stdint.h>

#include "table/definition_row.h"

namespace fyl {

// Blank, tab, line feed, vertical tab, form feed and carriage return.
inline bool IsSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first character at or after `p` that is not whitespace, or `end`.
const char* SkipSpaces(const char* p, const char* end);

struct Cursor {
  const char* pos;
  const char* end;

  void SkipSpace() { pos = SkipSpaces(pos, end); }
  bool AtEnd() const { return pos >= end; }
};

// "%Ns" with N = `width`: copies the token and a terminator into `out`, which
// holds width + 1 bytes. Returns false, writing nothing, at the end of the
// text.
bool ScanWord(Cursor* cursor, char* out, int width);

// "%d". Returns false, writing nothing, where no number stands.
bool ScanNumber(Cursor* cursor, int32_t* out);

// What a scan met, token by token, for diagnostics. Texts point into the
// scanned line.
struct ScannedToken {
  const char* text;  // where the token starts
  size_t length;     // the characters it took
  size_t runLength;  // the characters up to the next whitespace: more than
                     // `length` when the token was cut and its rest read on
  int width;         // a text token's width; 0 for a number
  bool saturated;    // a number outside the signed 32-bit range
};

struct DefinitionScan {
  ScannedToken tokens[9];  // the pattern's tokens in order; [0] is the name
  int count;               // how many were read
  const char* stop;        // where a number should have stood and did not,
  size_t stopLength;       // to the end of the text; null when the scan did not stop
  const char* rest;        // what stands after the ninth token, to the end of
  size_t restLength;       // the text; null when nothing does
};

// Tokens 2 to 9 of a definition line, from the cursor behind token 1, into
// `row` (valueType, valueClass, length, precision, text1..3) and `token4`
// (16 bytes). Returns how many of the eight tokens were read. With a
// `report` (zero-filled, its count the tokens already read: 1 behind the
// name), the same scan also records the tokens it reads from
// report->tokens[report->count] on, adds them to the count and sets stop and
// rest.
int ScanDefinitionTokens(Cursor* cursor, DefinitionRow* row, char* token4,
                         DefinitionScan* report = nullptr);

// The whole pattern over `length` characters at `text`: token 1 into `name`
// (64 bytes), the rest as ScanDefinitionTokens. Returns the number of tokens
// read, 0 to 9. With a `report`, fills all of it.
int ScanDefinitionLine(const char* text, size_t length, char* name, DefinitionRow* row,
                       char* token4, DefinitionScan* report = nullptr);

}  // namespace fyl

#endif  // FYL_READER_TOKEN_SCANNER_H_
