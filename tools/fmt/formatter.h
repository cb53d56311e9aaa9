// The formatter behind `fyl fmt` and an editor's "format document": text in,
// text out, and for each line it left as written, why.
//
// What it changes, and nothing else:
//   - the definition lines of each block (consecutive definition lines; a
//     comment, blank, include or header line ends a block) are set in
//     columns, each column as wide as its widest token plus the gap, with no
//     whitespace before the first column or after the last token; widths
//     count terminal columns in a text that is UTF-8 throughout (a wide
//     character or an emoji two, a combining mark none:
//     fmt/terminal_width.h), bytes otherwise;
//   - the items of a binding line are separated by ", ", with no whitespace
//     after the last one; what stands before the first item (the binding
//     name, the "=" and the whitespace after it) stays as written.
// Every other line, and every line end, stays byte for byte; the result has
// the same lines as the input, one for one.
//
// A rewritten line is read back with the reader's own line reader, line
// kinds and scanners, and kept only when the reader takes it for a line of
// the same kind that scans to the same tokens (or binds the same items):
// otherwise the line stays as written and a KeptLine says why. Lines the
// reader does not see whole (a zero byte, more than 2047 characters), lines
// with a token the reader cuts and item lists with double quotes are never
// rewritten. Nor are the lines that `fyl check` reports as read otherwise
// than an editor shows them (analysis/misread_lines.h): line 1 of a file that
// starts with a byte-order mark, when after the mark it would be a comment,
// the bindings header or an include line; a line that starts with a comment
// marker of another syntax; a line that holds a carriage return an editor
// shows as a line end, and every line of a file whose lines end in carriage
// returns alone. Such a line ends its block, as the line its author meant
// would, and a KeptLine of the kind check reports says why. The columns come
// from the tokens alone, which a rewrite keeps, so formatting a formatted
// text changes nothing.

#ifndef FYL_TOOLS_FMT_FORMATTER_H_
#define FYL_TOOLS_FMT_FORMATTER_H_

#include <string>
#include <vector>

namespace fyl_fmt {

struct Options {
  int gap = 1;  // the blanks at least between two columns; 1 or more
};

// A definition or binding line left as written, though it is not in the form
// formatting gives, because a rewrite could change what the reader makes of
// it.
struct KeptLine {
  int line;             // 1-based
  std::string kind;     // a stable name: "token-cut", "quoted-items", ...; for a
                        // line check reports, its kind there ("foreign-comment")
  std::string message;  // for a person: what stands in the way
};

struct Result {
  std::string text;
  std::vector<KeptLine> kept;  // in line order, at most one per line
};

// Formats the text of one definition file. A gap below 1 counts as 1.
Result Format(const std::string& text, const Options& options = Options());

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_FORMATTER_H_
