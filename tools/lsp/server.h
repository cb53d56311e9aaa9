// `fyl lsp`: a Language Server Protocol server for definition files, over a
// pair of byte streams (the tool's standard input and output).
//
// One thread, one message at a time, in the order they come. Documents are
// synchronised whole; each open, change and save loads the buffer again as
// the library loads it and publishes what `fyl check` says of it. Hover,
// definition, symbols and completion answer from that load.

#ifndef FYL_TOOLS_LSP_SERVER_H_
#define FYL_TOOLS_LSP_SERVER_H_

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lsp/document_model.h"
#include "lsp/json_rpc.h"
#include "lsp/text_positions.h"

namespace fyl_lsp {

class Server {
 public:
  // `filter`: the filter list the documents are loaded with, until the
  // client's initialization options or settings give another.
  Server(std::FILE* in, std::FILE* out, const std::string& filter);

  // Serves until the client's "exit", the end of the input, or a message
  // too large to read past (see ReadStatus::kTooLarge). Returns the exit
  // status: 0 after a "shutdown" request, 1 without one.
  int Run();

  // Where the reader finds the file of a document's URI: its local path,
  // as FileUriToPath gives it, unless this says otherwise (false: the
  // document has no file). For a harness that keeps every file the server
  // writes and reads in a directory of its own.
  void SetPathOfUri(std::function<bool(const std::string& uri, std::string* path)> of) {
    pathOfUri_ = std::move(of);
  }

 private:
  struct Document {
    std::string uri;
    std::string path;  // as the reader opens it; "" for a URI that names no file
    std::string text;
    Json version;
    std::unique_ptr<Analysis> analysis;
    std::unique_ptr<LineIndex> lines;  // of `text`, built with each analysis
  };

  void Handle(const Json& message);
  Json Call(const std::string& method, const Json& params);
  void Notice(const std::string& method, const Json& params);

  void Send(const Json& message) { WriteMessage(out_, message); }
  void Notify(const std::string& method, const Json& params);
  void Log(const std::string& message);

  Json Initialize(const Json& params);
  void Open(const Json& params);
  void Change(const Json& params);
  void Save(const Json& params);
  void Close(const Json& params);
  void Configure(const Json& settings);
  Json Hover(const Json& params);
  Json Definition(const Json& params);
  Json Symbols(const Json& params);
  Json Formatting(const Json& params);
  Json Completion(const Json& params);

  void Analyse(Document* document);
  void Publish(const Document& document);
  Document* Find(const Json& params);

  // LSP ranges for spans of the document's lines and for other files' lines.
  Json Range(const Document& document, int line, size_t start, size_t end) const;
  Json LineRange(const Document& document, int line) const;
  Json Location(const std::string& shownPath, int line, size_t start, size_t end,
                const std::string& head) const;
  std::string UriOf(const std::string& shownPath) const;
  const Document* DocumentAt(const std::string& shownPath) const;

  MessageReader reader_;
  std::FILE* out_;
  std::string filter_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool markdown_ = false;
  bool hierarchicalSymbols_ = false;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exit_ = false;
  std::map<std::string, Document> documents_;  // by URI
  std::function<bool(const std::string&, std::string*)> pathOfUri_;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_SERVER_H_
