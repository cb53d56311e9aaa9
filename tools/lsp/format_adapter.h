// `fyl fmt` for the server: the text of a document as the formatter lays it
// out. The server meets the formatter here and nowhere else.

#ifndef FYL_TOOLS_LSP_FORMAT_ADAPTER_H_
#define FYL_TOOLS_LSP_FORMAT_ADAPTER_H_

#include <string>

namespace fyl_lsp {

// Sets `formatted` to `text` as `fyl fmt` writes it and returns true; false
// when there is nothing to offer, which the server answers with no edits.
bool FormatText(const std::string& text, std::string* formatted);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_FORMAT_ADAPTER_H_
