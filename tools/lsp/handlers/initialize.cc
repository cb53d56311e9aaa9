/*
 * Reads what the client can do and wants from the initialize parameters, stores it in the session,
 * and answers with what the server offers. Parameters that are not an object are refused before
 * the session is touched. An absent member falls back to an empty value, so the session keeps its
 * setting for encoding, markdown, filter and config. The encoding is settled before the answer is
 * built, because the answer names it.
 */
#include "lsp/handlers/handlers.h"
#include "lsp/params.h"

namespace fyl_lsp {

Reply Initialize(Session& session, const Json& params) {
  if (!params.is_object()) throw BadParams{"the parameters are not an object"};
  Json capabilities = params.value("capabilities", Json::object());
  Json encodings = capabilities.value("general", Json::object())
                       .value("positionEncodings", Json::array());
  for (const Json& encoding : encodings) {
    if (encoding == "utf-8") session.encoding = PositionEncoding::kUtf8;
  }
  Json textDocument = capabilities.value("textDocument", Json::object());
  for (const Json& format : textDocument.value("hover", Json::object())
                                .value("contentFormat", Json::array())) {
    if (format == "markdown") session.markdown = true;
  }
  // Set either way, false when the client says nothing, unlike the encoding and markdown above,
  // which are changed only by a match.
  session.hierarchicalSymbols = textDocument.value("documentSymbol", Json::object())
                                    .value("hierarchicalDocumentSymbolSupport", false);
  // value() gives the default only for an absent key; a null sent here comes back as null, hence
  // the is_object() tests below.
  Json options = params.value("initializationOptions", Json::object());
  if (options.is_object() && options.contains("filter") &&
      options["filter"].is_string()) {
    session.filter = options["filter"].get<std::string>();
    session.filterGiven = true;
  }
  // "config": a project file for every document, or false for none.
  if (options.is_object() && options.contains("config")) {
    if (options["config"].is_string()) {
      session.configPath = options["config"].get<std::string>();
      session.readConfig = true;
    } else if (options["config"] == false) {
      // Only a literal false gets here: null or 0 does not compare equal to it and leaves the
      // session's settings alone.
      session.readConfig = false;
    }
  }
  const bool utf8 = session.encoding == PositionEncoding::kUtf8;
  return Json{{"capabilities",
               {{"positionEncoding", utf8 ? "utf-8" : "utf-16"},
                // Changes come as ranges (TextDocumentSyncKind.Incremental).
                {"textDocumentSync",
                 {{"openClose", true}, {"change", 2}, {"save", {{"includeText", true}}}}},
                {"hoverProvider", true},
                {"definitionProvider", true},
                {"documentSymbolProvider", true},
                {"documentFormattingProvider", true},
                {"completionProvider", {{"triggerCharacters", {"=", ","}}}},
                {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
              {"serverInfo", {{"name", "fyl"}}}};
}

}  // namespace fyl_lsp
