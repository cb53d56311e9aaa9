// The server's request and notification handlers, one file each, over the
// session they share (session.h). A handler throws BadParams or Refusal
// (params.h) to answer with an error.

#ifndef FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_
#define FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_

#include "lsp/json_rpc.h"
#include "lsp/session.h"

namespace fyl_lsp {

// initialize: the client's capabilities in, the server's out.
Json Initialize(Session& session, const Json& params);

// Text synchronisation (text_sync.cc): the documents' texts, kept as the
// client edits them (whole or by ranges); each change leaves the document
// to be analysed again.
void DidOpen(Session& session, const Json& params);
void DidChange(Session& session, const Json& params);
void DidSave(Session& session, const Json& params);
void DidClose(Session& session, const Json& params);
void DidChangeConfiguration(Session& session, const Json& params);

Json Hover(Session& session, const Json& params);
Json Definition(Session& session, const Json& params);
Json DocumentSymbol(Session& session, const Json& params);
Json Formatting(Session& session, const Json& params);
Json Completion(Session& session, const Json& params);

// textDocument/publishDiagnostics of the document's analysis.
void PublishDiagnostics(Session& session, const Document& document);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_
