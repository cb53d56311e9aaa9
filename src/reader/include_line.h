// The syntax of an include line: "[INCLUDE", whitespace, and the path up to
// the first "]", or to the line's end and its newline when none follows.
//
//   [INCLUDE common/pumps.fyl]

#ifndef FYL_READER_INCLUDE_LINE_H_
#define FYL_READER_INCLUDE_LINE_H_

#include "reader/line_reader.h"
#include "reader/read_observer.h"

namespace fyl {

// Where the path of `line` stands, a line that IsIncludeLine. The whitespace
// skipped behind the marker word may run to the line's end (the path is then
// empty), and a path that runs to the line's end holds its newline, which
// the span leaves out.
IncludeSpans FindIncludePath(const Line& line);

}  // namespace fyl

#endif  // FYL_READER_INCLUDE_LINE_H_
