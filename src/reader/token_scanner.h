// The token scanner: formatted input with field widths, as the format uses it.
//
// A definition line is read as if by the scan pattern
//   "%63s %15s %15s %15s %d %d %63s %63s %63s"
// over the text of the line (kDefinitionTokens below spells it out):
//   - runs of whitespace between tokens are skipped;
//   - a text token is a run of non-whitespace characters and takes at most
//     its width; the rest of a longer run is read as the next token;
//   - a number token is an optional sign and at least one decimal digit, and
//     ends at the first non-digit, the rest of the run being the next token;
//     where no number stands, the scan ends, and that token and all after it
//     are absent. A number outside the signed 32-bit range saturates.
// Absent tokens write nothing: the caller's value stays.
//
// Precondition of the definition line scans: the text is at most
// kMaxLineLength characters, as every line the line reader hands out. The
// plain scan reads the text in place when the memory behind it may be read
// (kScanPadding bytes of it, as the line reader's buffers have), and
// otherwise copies it into a buffer of that size, which it does not check.

#ifndef FYL_READER_TOKEN_SCANNER_H_
#define FYL_READER_TOKEN_SCANNER_H_

#include <stddef.h>
#include <stdint.h>

#include "reader/line_reader.h"
#include "reader/scan_paths.h"
#include "table/definition_row.h"

namespace fyl {

// Where a token of a definition line goes.
enum TokenPlace {
  kIntoName,       // the caller's name buffer (kNameSize bytes)
  kIntoRow,        // the column of the row at `rowOffset`
  kIntoFlagToken,  // the caller's flag token buffer (kWordSize bytes): the word
                   // the definitions pass compares with "FALSE", not stored
};

struct DefinitionToken {
  int size;  // a text: the bytes of its buffer, terminator included, so that
             // it takes at most size - 1 characters; 0 for a number
  TokenPlace place;
  size_t rowOffset;  // for kIntoRow: the column's offset in DefinitionRow
};

enum { kDefinitionTokenCount = 9 };

// The tokens of a definition line in the order of the pattern. The plain
// scans, the reporting scan and the reports' widths all read them from here.
constexpr DefinitionToken kDefinitionTokens[kDefinitionTokenCount] = {
    {kNameSize, kIntoName, 0},
    {kWordSize, kIntoRow, offsetof(DefinitionRow, valueType)},
    {kWordSize, kIntoRow, offsetof(DefinitionRow, valueClass)},
    {kWordSize, kIntoFlagToken, 0},
    {0, kIntoRow, offsetof(DefinitionRow, length)},
    {0, kIntoRow, offsetof(DefinitionRow, precision)},
    {kTextSize, kIntoRow, offsetof(DefinitionRow, text1)},
    {kTextSize, kIntoRow, offsetof(DefinitionRow, text2)},
    {kTextSize, kIntoRow, offsetof(DefinitionRow, text3)},
};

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
  ScannedToken tokens[kDefinitionTokenCount];  // in order; [0] is the name
  int count;                                   // how many were read
  const char* stop;   // where a number should have stood and did not,
  size_t stopLength;  // to the end of the text; null when the scan did not stop
  const char* rest;   // what stands after the ninth token, to the end of
  size_t restLength;  // the text; null when nothing does
};

// The plain scan of one definition line, by the current scan path
// (scan_paths.h): token 1 first, then, once the caller has done what it needs
// to before the rest (the definitions pass selects the name's row), tokens 2
// to 9. Every text is moved into its buffer in one move of the buffer's
// size, its terminator after it: what the buffer holds behind the terminator
// is the line's next bytes.
class DefinitionLineScan {
 public:
  // Readable bytes behind the text that the scan reads in place.
  static constexpr size_t kScanPadding = 64;

  // `length` characters at `text`; memory up to `readable` (null, or at
  // least text + length) may be read.
  DefinitionLineScan(const char* text, size_t length, const char* readable);

  // Token 1 into `name` (kNameSize bytes), its length into `*length`; false,
  // writing nothing, when the text holds only whitespace.
  bool TakeName(char* name, size_t* length);
  // Tokens 2 to 9, from behind token 1, into `row` (valueType, valueClass,
  // length, precision, text1..3) and `flagToken` (kWordSize bytes). Returns
  // how many of the eight were read.
  int TakeRest(DefinitionRow* row, char* flagToken);

 private:
  DefinitionLineScan(const DefinitionLineScan&) = delete;
  DefinitionLineScan& operator=(const DefinitionLineScan&) = delete;

  const char* text_;  // the line, or copy_
  size_t length_;
  // The bitmap of the text's whitespace, and where the runs not yet taken
  // from it start and end (in word w_ and after).
  size_t words_;
  size_t w_;
  uint64_t starts_, ends_;
  size_t pos_;     // where the last token ended
  size_t runEnd_;  // the end of the run it was in
  uint64_t spaces_[kMaxLineLength / kSpaceWordBytes + 1];
  char copy_[kMaxLineLength + kScanPadding];  // written only when needed
};

// The whole pattern over `length` characters at `text`: token 1 into `name`
// (kNameSize bytes), the rest as DefinitionLineScan::TakeRest. Returns the
// number of tokens read, 0 to 9. With a `report` (filled by this call), the
// same scan also records every token it reads, and where it stopped. Without
// one, memory up to `readable` (null, or at least text + length) may be read.
int ScanDefinitionLine(const char* text, size_t length, char* name, DefinitionRow* row,
                       char* flagToken, DefinitionScan* report = nullptr,
                       const char* readable = nullptr);

}  // namespace fyl

#endif  // FYL_READER_TOKEN_SCANNER_H_
