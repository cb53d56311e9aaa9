#include "lsp/diagnostics_adapter.h"

#include "lsp/ranges.h"

namespace fyl_lsp {

Json LspRange(const fyl_tool::Location& location, std::string_view lineText,
              PositionEncoding encoding) {
  if (location.line <= 0) return FileStartRange();
  const int line = location.line - 1;
  if (location.column <= 0) return TrimmedLineRange(lineText, line, encoding);
  // Columns count from 1, the end one past the last byte.
  const size_t start = static_cast<size_t>(location.column - 1);
  const size_t end = location.endColumn > location.column
                         ? static_cast<size_t>(location.endColumn - 1)
                         : start;
  return RangeOnLine(lineText, line, start, end, encoding);
}

int LspSeverity(fyl_tool::Severity severity) {
  switch (severity) {
    case fyl_tool::Severity::kError:
      return 1;
    case fyl_tool::Severity::kWarning:
      return 2;
    case fyl_tool::Severity::kNote:
      return 3;
  }
  return 2;
}

}  // namespace fyl_lsp
