// The server's request and notification handlers, one file each, over the
// session they share (session.h). A handler throws BadParams or Refusal
// (params.h) to answer with an error.

#ifndef FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_
#define FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_

#include "lsp/json_rpc.h"
#include "lsp/session.h"

namespace fyl_lsp {

// What a request answers: a JSON value, or, for a large one, its JSON text
// as a JsonWriter (json_writer.h) wrote it.
struct Reply {
  Reply(Json json) : value(std::move(json)) {}
  Reply(std::nullptr_t) {}
  static Reply Text(std::string text) {
    Reply reply(nullptr);
    reply.text = std::move(text);
    reply.written = true;
    return reply;
  }
  Json value;
  std::string text;
  bool written = false;
};

// initialize: the client's capabilities in, the server's out.
Reply Initialize(Session& session, const Json& params);

// Text synchronisation (text_sync.cc): the documents' texts, kept as the
// client edits them (whole or by ranges); each change leaves the document
// to be analysed again.
void DidOpen(Session& session, const Json& params);
void DidChange(Session& session, const Json& params);
void DidSave(Session& session, const Json& params);
void DidClose(Session& session, const Json& params);
void DidChangeConfiguration(Session& session, const Json& params);

Reply Hover(Session& session, const Json& params);
Reply Definition(Session& session, const Json& params);
Reply DocumentSymbol(Session& session, const Json& params);
Reply Formatting(Session& session, const Json& params);
Reply Completion(Session& session, const Json& params);

// textDocument/publishDiagnostics of the document's analysis.
void PublishDiagnostics(Session& session, const Document& document);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_HANDLERS_HANDLERS_H_
