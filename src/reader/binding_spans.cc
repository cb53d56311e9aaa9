#include <string.h>

#include "reader/binding_line.h"
#include "reader/token_scanner.h"

namespace fyl {

BindingLineProblem DescribeBindingLine(const Line& line) {
  const char* equals = (const char*)memchr(line.text, '=', line.length);
  if (equals == nullptr) return kBindingLineNoEquals;
  if (equals == line.text) return kBindingLineNothingBefore;
  if (equals + 1 == line.text + line.length) return kBindingLineNothingAfter;
  return kBindingLineScans;
}

BindingSpans FindBindingSpans(const Line& line) {
  const char* text = line.text;
  const char* equals = (const char*)memchr(text, '=', line.length);
  BindingSpans spans;
  spans.equals = equals != nullptr ? (size_t)(equals - text) : line.length;
  size_t nameEnd = spans.equals;
  while (nameEnd > 1 && IsSpace((unsigned char)text[nameEnd - 1])) --nameEnd;
  spans.name = LineSpan{0, nameEnd};
  const char* items =
      equals != nullptr ? SkipSpaces(equals + 1, text + line.length) : text + line.length;
  spans.items = LineSpan{(size_t)(items - text), line.length};
  return spans;
}

ItemSpans FindItemSpans(const Line& line, const char* text, size_t length, bool quoted) {
  const size_t start = (size_t)(text - line.text);
  size_t end = start + length;
  while (end > start && IsSpace((unsigned char)line.text[end - 1])) --end;
  ItemSpans spans;
  spans.written = LineSpan{start, start + length};
  spans.name = LineSpan{start, end};
  spans.variant = LineSpan{end, end};
  spans.qualifiers = LineSpan{end, end};
  if (quoted) return spans;
  const char* hash = FindVariantSuffix(text, end - start);
  if (hash != nullptr) {
    spans.name.end = (size_t)(hash - line.text);
    spans.variant = LineSpan{spans.name.end, end};
  }
  const char* name = line.text + start;
  const size_t nameLength = spans.name.end - start;
  const char* open = (const char*)memchr(name, '[', nameLength);
  spans.qualifiers = LineSpan{spans.name.end, spans.name.end};
  if (open == nullptr) return spans;
  // The last "]" closes a qualifier unless a "[" after it is left open.
  const char* last = name + nameLength;
  const char* stop = last;
  for (const char* p = last; p > open; --p) {
    if (p[-1] == ']') {
      stop = p;
      break;
    }
    if (p[-1] == '[') break;
  }
  spans.qualifiers = LineSpan{(size_t)(open - line.text), (size_t)(stop - line.text)};
  return spans;
}

}  // namespace fyl
