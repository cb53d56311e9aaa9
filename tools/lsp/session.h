// What the request handlers (handlers/) share: the client's settings, the
// open documents, and the way out to the client. The protocol layer
// (server.h) owns it and hands it to each handler.
//
// A document is analysed lazily: an edit only changes its text; the server
// analyses the latest text when no message is waiting, or at once for a
// request that needs the analysis (Analysed). So edits that come while an
// analysis runs are all applied before the next one, and only the latest
// version is analysed and published.

#ifndef FYL_TOOLS_LSP_SESSION_H_
#define FYL_TOOLS_LSP_SESSION_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "analysis/project_config.h"
#include "lsp/document.h"
#include "lsp/json_rpc.h"
#include "lsp/text_positions.h"
#include "lsp/work_counters.h"

namespace fyl_lsp {

struct Session {
  std::string filter;  // the filter list documents are loaded with
  // Whether the client named it (on the command line, in its initialization
  // options or settings): then it outweighs a project file's.
  bool filterGiven = false;
  // The documents' project file (analysis/project_config.h): found by
  // walking up from each document, or `configPath` for all, or none.
  bool readConfig = true;
  std::string configPath;
  std::string configError;  // the last one told, so that it is told once
  PositionEncoding encoding = PositionEncoding::kUtf16;
  bool markdown = false;
  bool hierarchicalSymbols = false;
  std::map<std::string, std::unique_ptr<Document>> documents;  // by URI
  // Where the reader finds the file of a URI (see Server::SetPathOfUri).
  std::function<bool(const std::string& uri, std::string* path)> pathOfUri;
  std::function<void(const Json& message)> send;
  // Called before each analysis, with the document's URI and version.
  std::function<void(const std::string& uri, const Json& version)> beforeAnalysis;
  WorkCounters counters;

  void Notify(const std::string& method, const Json& params);
  void Log(const std::string& message);

  // The open document that params.textDocument names; null when none is.
  Document* Find(const Json& params);
  // The same, analysed up to its latest text (and that published).
  Document* Analysed(const Json& params);
  // Analyses the document's latest text and publishes what the check says.
  void Analyse(Document* document);
  // The project file for `document`: false when there is none, or when it
  // is wrong (which the client is shown).
  bool ConfigOf(const Document& document, fyl_tool::ProjectConfig* config);
  // Analyses one document whose text changed since; false when none did.
  bool AnalyseOneStale();

  // The open document whose file the reader opens at `shownPath`; null
  // when none.
  const Document* DocumentAt(const std::string& shownPath) const;
  // The URI of a file the findings name: an open document's own, else the
  // file URI of its absolute path.
  std::string UriOf(const std::string& shownPath) const;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_SESSION_H_
