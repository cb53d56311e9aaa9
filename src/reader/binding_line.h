// The syntax of a binding line: a binding name, an "=" and an item list of
// names separated by commas, where double quotes mark items that are passed
// over and brackets mark qualifiers that are stripped.
//
//   PLANT = Line1.Boiler.Temp, Line1.Pump[2].Flow#raw, "Spare.Temp"

#ifndef FYL_READER_BINDING_LINE_H_
#define FYL_READER_BINDING_LINE_H_

#include <stddef.h>

#include "reader/line_reader.h"
#include "reader/read_observer.h"
#include "table/definition_row.h"

namespace fyl {

struct BindingLine {
  char name[kNameSize];  // trailing whitespace removed, never below one character
  bool nameTooLong;      // more than 63 characters before the "=": the binding fails
  const char* items;     // the item list, leading whitespace skipped
  const char* itemsEnd;
};

// Splits a line (its newline already left out) at its first "=". Returns
// false when there is no "=", nothing before it, or nothing after it.
bool ScanBindingLine(const Line& line, BindingLine* out);

// For diagnostics: why ScanBindingLine refuses `line`, or kBindingLineScans.
BindingLineProblem DescribeBindingLine(const Line& line);

// For diagnostics: where the parts of `line` stand, as ScanBindingLine
// splits it (read_observer.h).
BindingSpans FindBindingSpans(const Line& line);

// For diagnostics: where the parts of an item that ItemScanner handed out
// from the item list of `line` stand (`length` characters at `text`, which
// point into the line), as the bindings pass reads them (a quoted item is
// only trimmed).
ItemSpans FindItemSpans(const Line& line, const char* text, size_t length, bool quoted);

// Walks an item list. An item runs to the next comma or double quote; the run
// of whitespace, commas and double quotes after it is skipped, and when that
// run ends in a double quote the next item is quoted. A quoted item runs to
// its closing double quote.
class ItemScanner {
 public:
  ItemScanner(const char* items, const char* end)
      : pos_(items), end_(end), nextQuoted_(false), done_(false) {}

  // The next item as written; false when the list is done.
  bool Next(const char** text, size_t* length, bool* quoted);

 private:
  const char* pos_;
  const char* end_;
  bool nextQuoted_;
  bool done_;
};

// Removes the bracketed parts of `item` (`length` characters) into `out`,
// which holds at least length + 1 bytes, tidying the dots: a "." is kept only
// after a character other than ".". Brackets do not nest, and an unclosed "["
// drops the rest. Returns the length of the result.
size_t StripBrackets(const char* item, size_t length, char* out);

}  // namespace fyl

#endif  // FYL_READER_BINDING_LINE_H_
