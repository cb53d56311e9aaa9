// LSP positions and ranges on one line of text, whose bytes the reader's
// places count: the character offsets in the negotiated encoding.

#ifndef FYL_TOOLS_LSP_RANGES_H_
#define FYL_TOOLS_LSP_RANGES_H_

#include <string_view>

#include "lsp/document_model.h"
#include "lsp/json_rpc.h"
#include "lsp/text_positions.h"

namespace fyl_lsp {

// {"line": line, "character": character}; a negative line stands at 0.
Json Position(int line, size_t character);

// Bytes [start, end) of `text`, 0-based line `line` (offsets past the text
// stand at its end).
Json RangeOnLine(std::string_view text, int line, size_t start, size_t end,
                 PositionEncoding encoding);

// The character offsets of bytes `start` and `end` of `text`, as RangeOnLine
// gives them.
void CharactersOnLine(std::string_view text, size_t start, size_t end,
                      PositionEncoding encoding, size_t* first, size_t* last);
// The bytes of `text` without the blanks around it.
fyl::LineSpan TrimmedSpan(std::string_view text);

// The line's text without the blanks around it.
Json TrimmedLineRange(std::string_view text, int line, PositionEncoding encoding);

// The start of the file: where a place without a line stands.
Json FileStartRange();

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_RANGES_H_
