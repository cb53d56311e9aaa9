#include "lsp/ranges.h"

#include "reader/token_scanner.h"

namespace fyl_lsp {

Json Position(int line, size_t character) {
  return Json{{"line", line < 0 ? 0 : line}, {"character", character}};
}

Json RangeOnLine(std::string_view text, int line, size_t start, size_t end,
                 PositionEncoding encoding) {
  if (end > text.size()) end = text.size();
  if (start > end) start = end;
  size_t first = CharacterCount(text.substr(0, start), encoding);
  size_t last = CharacterCount(text.substr(0, end), encoding);
  return Json{{"start", Position(line, first)}, {"end", Position(line, last)}};
}

Json TrimmedLineRange(std::string_view text, int line, PositionEncoding encoding) {
  size_t end = text.size();
  while (end > 0 && fyl::IsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  size_t start = 0;
  while (start < end && fyl::IsSpace(static_cast<unsigned char>(text[start]))) ++start;
  return RangeOnLine(text, line, start, end, encoding);
}

Json FileStartRange() {
  return Json{{"start", Position(0, 0)}, {"end", Position(0, 0)}};
}

}  // namespace fyl_lsp
