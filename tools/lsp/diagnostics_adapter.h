// The check's places and severities (analysis/check.h) in the protocol's
// terms: the one place where the server translates them. It translates and
// does nothing else.

#ifndef FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_
#define FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_

#include <string_view>

#include "analysis/check.h"
#include "lsp/json_rpc.h"
#include "lsp/text_positions.h"

namespace fyl_lsp {

// The LSP range of `location`, whose line holds `lineText` (its bytes, as
// the load read them): its columns, or the line without the blanks around
// it when it gives none; the file's start for a place without a line.
Json LspRange(const fyl_tool::Location& location, std::string_view lineText,
              PositionEncoding encoding);

// The protocol's severity: 1 error, 2 warning, 3 information.
int LspSeverity(fyl_tool::Severity severity);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_
