// `fyl lsp`: a Language Server Protocol server for definition files, over a
// pair of byte streams (the tool's standard input and output).
//
// This is the protocol layer: it takes the client's messages off the inbox
// (inbox.h, which reads them on a thread of its own), checks that each is a
// JSON-RPC message the lifecycle allows, hands it to its handler
// (handlers/handlers.h) and writes the answer. Edits only change a
// document's text; when no message is waiting, the server analyses the
// latest text of a changed document and publishes what `fyl check` says of
// it (session.h). So a burst of edits that comes while an analysis runs is
// analysed once, at its last version.

#ifndef FYL_TOOLS_LSP_SERVER_H_
#define FYL_TOOLS_LSP_SERVER_H_

#include <cstdio>
#include <functional>
#include <string>

#include "lsp/handlers/handlers.h"
#include "lsp/inbox.h"
#include "lsp/json_rpc.h"
#include "lsp/session.h"
#include "lsp/work_counters.h"

namespace fyl_lsp {

class Server {
 public:
  // `filter`: the filter list the documents are loaded with, until the
  // client's initialization options or settings give another; named by the
  // caller when `filterGiven`, so that it outweighs a project file's.
  Server(std::FILE* in, std::FILE* out, const std::string& filter,
         bool filterGiven = false);

  // The documents' project file: `path` for every document, or none at all
  // when `read` is false; by default, the fyl.toml nearest each document.
  void SetProjectConfig(bool read, const std::string& path) {
    session_.readConfig = read;
    session_.configPath = path;
  }

  // Serves until the client's "exit", the end of the input, or a message
  // too large to read past (see ReadStatus::kTooLarge). Returns the exit
  // status: 0 after a "shutdown" request, 1 without one.
  int Run();

  // Where the reader finds the file of a document's URI: its local path,
  // as FileUriToPath gives it, unless this says otherwise (false: the
  // document has no file). For a harness that keeps every file the server
  // writes and reads in a directory of its own.
  void SetPathOfUri(std::function<bool(const std::string& uri, std::string* path)> of) {
    session_.pathOfUri = std::move(of);
  }

  // For tests, which count the server's work rather than time it: what it
  // has done so far, how many messages wait to be taken, and a call made
  // (on the server's thread) before each analysis with the document's URI
  // and version. Set the call before Run.
  const WorkCounters& counters() const { return session_.counters; }
  size_t Waiting() const { return inbox_.Waiting(); }
  void SetBeforeAnalysis(std::function<void(const std::string&, const Json&)> call) {
    session_.beforeAnalysis = std::move(call);
  }

 private:
  // Takes the message's parameters (a document's text) rather than copy them.
  void Handle(Json& message);
  Reply Call(const std::string& method, const Json& params);
  void Notice(const std::string& method, Json& params);
  void Send(const Json& message) { WriteMessage(out_, message); }
  // Analyses every document whose text changed, before the session ends.
  void AnalyseAll();

  Inbox inbox_;
  std::FILE* out_;
  Session session_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exit_ = false;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_SERVER_H_
