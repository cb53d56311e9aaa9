/*
 * Turns byte offsets within one line into LSP positions. RangeOnLine goes through
 * CharactersOnLine, which counts the characters before each offset in the given encoding;
 * TrimmedLineRange first narrows the line to what lies between its outer blanks.
 */
#include "lsp/ranges.h"

#include "reader/token_scanner.h"

namespace fyl_lsp {

Json Position(int line, size_t character) {
  return Json{{"line", line < 0 ? 0 : line}, {"character", character}};
}

void CharactersOnLine(std::string_view text, size_t start, size_t end,
                      PositionEncoding encoding, size_t* first, size_t* last) {
  // The end is cut first and the start then held to it, so both substr calls stay in bounds: for 5
  // bytes, 7 to 9 becomes 5 to 5.
  if (end > text.size()) end = text.size();
  if (start > end) start = end;
  *first = CharacterCount(text.substr(0, start), encoding);
  *last = CharacterCount(text.substr(0, end), encoding);
}

Json RangeOnLine(std::string_view text, int line, size_t start, size_t end,
                 PositionEncoding encoding) {
  size_t first, last;
  CharactersOnLine(text, start, end, encoding, &first, &last);
  return Json{{"start", Position(line, first)}, {"end", Position(line, last)}};
}

fyl::LineSpan TrimmedSpan(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && fyl::IsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  // On a blank line `end` is already 0, giving the empty span 0 to 0.
  size_t start = 0;
  while (start < end && fyl::IsSpace(static_cast<unsigned char>(text[start]))) ++start;
  return fyl::LineSpan{start, end};
}

Json TrimmedLineRange(std::string_view text, int line, PositionEncoding encoding) {
  fyl::LineSpan trimmed = TrimmedSpan(text);
  return RangeOnLine(text, line, trimmed.start, trimmed.end, encoding);
}

Json FileStartRange() {
  return Json{{"start", Position(0, 0)}, {"end", Position(0, 0)}};
}

}  // namespace fyl_lsp
