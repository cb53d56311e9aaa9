// The syntax of an include line: "[INCLUDE", whitespace, and the path up to
// the first "]", or to the line's end and its newline when none follows.
//
//   [INCLUDE common/pumps.fyl]

#ifndef FYL_READER_INCLUDE_LINE_H_
#define FYL_READER_INCLUDE_LINE_H_

#include <string.h>

#include "reader/line_reader.h"
#include "reader/read_observer.h"
#include "reader/token_scanner.h"

namespace fyl {

// Where the path of `line` stands, a line that IsIncludeLine: the span of
// what TakeIncludePath copies, for the observer's events (the host's loads
// keep TakeIncludePath's own loop; tests/spans_test.cc holds the two to each
// other). The whitespace skipped behind the marker word may run to the
// line's end (the path is then empty), and a path that runs to the line's
// end holds its newline, which the span leaves out.
inline IncludeSpans FindIncludePath(const Line& line) {
  // The marker word is "[INCLUDE": the blank behind it is whitespace skipped.
  const char* p = line.text + 8;
  const char* end = line.text + line.length;
  while (p < end && IsSpace((unsigned char)*p)) ++p;
  const char* close = (const char*)memchr(p, ']', (size_t)(end - p));
  IncludeSpans spans;
  spans.path.start = (size_t)(p - line.text);
  spans.path.end = (size_t)((close != nullptr ? close : end) - line.text);
  spans.closed = close != nullptr;
  return spans;
}

// The path of an include line ("[INCLUDE path]") into `out`, which holds
// kLineBufferSize bytes. False when the path is empty.
bool TakeIncludePath(const Line& line, char* out);

// Windows opens a device, not a file, for a last path component named CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (also with a superscript 1, 2 or
// 3), CONIN$ or CONOUT$: in any letter case, with any extension, with blanks
// before the extension. Returns where that name stands in `path` and its
// length in `*length`, or null when the last component names no device.
// Include paths that name one are not opened on Windows.
const char* FindWindowsDeviceName(const char* path, size_t* length);

}  // namespace fyl

#endif  // FYL_READER_INCLUDE_LINE_H_
