// Tests that sort a line into its kind. Markers are matched at the first
// character of the line, byte for byte and case-sensitively. The passes and
// `fyl fmt` sort lines with these alone.

#ifndef FYL_READER_LINE_KINDS_H_
#define FYL_READER_LINE_KINDS_H_

#include <string.h>

#include "reader/line_reader.h"
#include "reader/read_observer.h"

namespace fyl {

// Empty (no characters, no newline), or beginning with "//" or "#".
inline bool IsCommentLine(const Line& line) {
  return line.FullLength() == 0 || line.text[0] == '#' ||
         (line.length >= 2 && line.text[0] == '/' && line.text[1] == '/');
}

// Fewer than two characters, newline counted.
inline bool IsShortLine(const Line& line) {
  return line.FullLength() < 2;
}

inline bool StartsWith(const Line& line, const char* marker, size_t markerLength) {
  return line.length >= markerLength && memcmp(line.text, marker, markerLength) == 0;
}

inline bool IsBindingsHeader(const Line& line) {
  return StartsWith(line, "[BINDINGS]", 10);
}

inline bool IsIncludeLine(const Line& line) {
  return StartsWith(line, "[INCLUDE ", 9);
}

// What the header pass takes a line for: a comment, the bindings header, an
// include line or a definition line. (The definitions pass passes over the
// short ones of the last, which define nothing.)
inline LineKind HeaderSectionKind(const Line& line) {
  if (IsCommentLine(line)) return kCommentLine;
  if (IsBindingsHeader(line)) return kBindingsHeaderLine;
  if (IsIncludeLine(line)) return kIncludeLine;
  return kDefinitionLine;
}

// What the bindings pass takes a line for: a comment, a short line or a
// binding line.
inline LineKind BindingsSectionKind(const Line& line) {
  if (IsCommentLine(line)) return kCommentLine;
  if (IsShortLine(line)) return kShortLine;
  return kBindingLine;
}

}  // namespace fyl

#endif  // FYL_READER_LINE_KINDS_H_
