#include "reader/include_line.h"

#include <string.h>

#include "reader/token_scanner.h"

namespace fyl {

IncludeSpans FindIncludePath(const Line& line) {
  // The marker word is "[INCLUDE": the blank behind it is whitespace skipped.
  const char* start = SkipSpaces(line.text + 8, line.text + line.length);
  const size_t from = (size_t)(start - line.text);
  const char* close = (const char*)memchr(start, ']', line.length - from);
  IncludeSpans spans;
  spans.path.start = from;
  spans.path.end = close != nullptr ? (size_t)(close - line.text) : line.length;
  spans.closed = close != nullptr;
  return spans;
}

}  // namespace fyl
