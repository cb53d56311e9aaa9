#include "lsp/format_adapter.h"

#include "fmt/formatter.h"

namespace fyl_lsp {

// The layout `fyl fmt` gives with its default gap; lines it cannot rewrite
// without changing the table stay as they are, as they do for fyl fmt.
bool FormatText(const std::string& text, std::string* formatted) {
  *formatted = fyl_fmt::Format(text).text;
  return true;
}

}  // namespace fyl_lsp
