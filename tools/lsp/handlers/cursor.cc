#include "lsp/handlers/cursor.h"

#include <cstdint>

namespace fyl_lsp {

Cursor CursorOf(const LineIndex& lines, std::pair<int, size_t> position,
                PositionEncoding encoding) {
  int line = position.first;
  size_t character = position.second;
  if (line >= lines.LineCount()) {
    line = lines.LineCount() - 1;
    character = SIZE_MAX;
  }
  return Cursor{line + 1, lines.ToColumn(line, character, encoding)};
}

}  // namespace fyl_lsp
