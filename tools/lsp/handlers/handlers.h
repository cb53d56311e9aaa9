// The server's request and notification handlers, one file each, over the
// session they share (session.h). A handler throws BadParams or Refusal
// (params.h) to answer with an error.

#ifndef FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_
#define FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_

#include <string>
#include <vector>

#include "lsp/json_rpc.h"
#include "lsp/session.h"

namespace fyl_lsp {

// What a request answers: a JSON value, or, for a large one, its JSON text
// as a JsonWriter (json_writer.h) wrote it, in pieces that follow each other.
struct Reply {
  Reply(Json json) : value(std::move(json)) {}
  Reply(std::nullptr_t) {}
  static Reply Text(std::vector<std::string> pieces) {
    Reply reply(nullptr);
    reply.text = std::move(pieces);
    reply.written = true;
    return reply;
  }
  Json value;
  std::vector<std::string> text;
  bool written = false;
};

// initialize: the client's capabilities in, the server's out.
Reply Initialize(Session& session, const Json& params);

// Text synchronisation (text_sync.cc): the documents' texts, kept as the
// client edits them (whole or by ranges); each change leaves the document
// to be analysed again.
// They may take what they keep out of `params` (a document's text).
void DidOpen(Session& session, Json& params);
void DidChange(Session& session, Json& params);
void DidSave(Session& session, Json& params);
void DidClose(Session& session, Json& params);
void DidChangeConfiguration(Session& session, Json& params);

Reply Hover(Session& session, const Json& params);
Reply Definition(Session& session, const Json& params);
Reply DocumentSymbol(Session& session, const Json& params);
Reply Formatting(Session& session, const Json& params);
Reply Completion(Session& session, const Json& params);
// textDocument/codeAction: the findings' fixes as quick fixes.
Reply CodeAction(Session& session, const Json& params);

// textDocument/publishDiagnostics of the document's analysis.
void PublishDiagnostics(Session& session, const Document& document);
// One finding of the document's analysis as that publishes it.
Json PublishedDiagnostic(const Session& session, const Document& document,
                         const fyl_tool::Diagnostic& finding);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_
