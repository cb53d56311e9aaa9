// Where a request points in a document, and what stands there: the line (as
// the reader counts them) and byte, and the token or item on it.

#ifndef FYL_TOOLS_LSP_HANDLERS_CURSOR_H_
#define FYL_TOOLS_LSP_HANDLERS_CURSOR_H_

#include <utility>

#include "lsp/document_model.h"
#include "lsp/text_positions.h"

namespace fyl_lsp {

struct Cursor {
  int line;  // 1-based
  size_t column;
};

// A position past the last line stands at the end of the text, as one past
// the end of a line stands at that end.
Cursor CursorOf(const LineIndex& lines, std::pair<int, size_t> position,
                PositionEncoding encoding);

// Of the tokens or items on a line, the one the cursor stands on, else the
// one it stands just behind; null when neither.
template <typename Items, typename SpanOf>
const typename Items::value_type* Touched(const Items& items, size_t column,
                                          SpanOf spanOf) {
  for (const auto& item : items) {
    const fyl::LineSpan& span = spanOf(item);
    if (column >= span.start && column < span.end) return &item;
  }
  for (const auto& item : items) {
    if (Holds(spanOf(item), column)) return &item;
  }
  return nullptr;
}

inline const fyl::LineSpan& TokenSpan(const DefinitionToken& token) {
  return token.span;
}
inline const fyl::LineSpan& ItemSpan(const ItemModel& item) {
  return item.span;
}

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_HANDLERS_CURSOR_H_
