#include <cstdint>
#include <filesystem>

#include "lsp/handlers/handlers.h"
#include "lsp/params.h"
#include "lsp/uri.h"

namespace fyl_lsp {
namespace {

namespace fs = std::filesystem;

// The path the reader is to open for a document: relative to the current
// directory when the document lies under it, as a person would name it to
// `fyl check`, so that messages and includes read the same.
std::string ReaderPath(const std::string& localPath) {
  std::error_code error;
  fs::path absolute = fs::absolute(localPath, error);
  if (error) return localPath;
  fs::path relative = absolute.lexically_relative(fs::current_path(error));
  if (error || relative.empty() || *relative.begin() == "..") {
    return absolute.lexically_normal().make_preferred().string();
  }
  // "-" would be read as standard input.
  if (relative == "-") relative = fs::path(".") / relative;
  return relative.make_preferred().string();
}

// A position of an edit: any line past the last stands at the text's end.
std::pair<int, size_t> EditPosition(const Json& position) {
  int64_t line = NumberMember(position, "line");
  size_t character = static_cast<size_t>(NumberMember(position, "character"));
  return {line > INT32_MAX ? INT32_MAX : static_cast<int>(line), character};
}

// One of didChange's contentChanges: a range and its new text, or a whole
// text; positions count in the negotiated encoding, on the text as the
// changes before it left it.
void Apply(const Json& change, PositionEncoding encoding, Document* document) {
  std::string text = StringMember(change, "text");
  if (!change.contains("range")) {
    document->SetText(std::move(text));
    return;
  }
  const Json& range = change.at("range");
  std::pair<int, size_t> start = EditPosition(Member(range, "start"));
  std::pair<int, size_t> end = EditPosition(Member(range, "end"));
  if (!document->Edit(start.first, start.second, end.first, end.second, text, encoding)) {
    throw BadParams{"the range ends before it starts"};
  }
}

void MarkIncludersStale(Session& session, const Document& document) {
  for (auto& entry : session.documents) {
    Document& other = *entry.second;
    if (!document.key().empty() && &other != &document && !other.stale() &&
        other.analysis().Included(document.key())) {
      other.MarkStale();
    }
  }
}

}  // namespace

void DidOpen(Session& session, Json& params) {
  const Json& item = Member(params, "textDocument");
  std::string uri = StringMember(item, "uri");
  if (!Member(item, "text").is_string()) throw BadParams{"'text' is not a string"};
  // Taken from the message, which is done with, rather than copied.
  std::string text = std::move(params["textDocument"]["text"].get_ref<std::string&>());
  std::string local, path;
  if (session.pathOfUri ? session.pathOfUri(uri, &local) : FileUriToPath(uri, &local)) {
    path = ReaderPath(local);
  }
  std::unique_ptr<Document>& document = session.documents[uri];
  document.reset(new Document(uri, path, std::move(text), item.value("version", Json()),
                              &session.counters));
  // The documents that include it read it from its buffer now, which may
  // hold what the file does not (a workspace edit, as a quick fix makes, to
  // a file that was not open).
  MarkIncludersStale(session, *document);
}

void DidChange(Session& session, Json& params) {
  Document* document = session.Find(params);
  if (document == nullptr) return;
  for (const Json& change : Member(params, "contentChanges")) {
    Apply(change, session.encoding, document);
  }
  document->SetVersion(Member(params, "textDocument").value("version", Json()));
  // The documents that include this one read its buffer.
  MarkIncludersStale(session, *document);
}

void DidSave(Session& session, Json& params) {
  Document* document = session.Find(params);
  if (document == nullptr) return;
  if (params.contains("text") && params["text"].is_string() &&
      params["text"].get_ref<const std::string&>() != document->text()) {
    document->SetText(params["text"].get<std::string>());
  }
  // Files on disk may have changed with it (those it includes that are not
  // open, when the editor saves them all).
  for (auto& entry : session.documents) entry.second->MarkStale();
}

void DidClose(Session& session, Json& params) {
  Document* document = session.Find(params);
  if (document == nullptr) return;
  session.Notify("textDocument/publishDiagnostics",
                 Json{{"uri", document->uri()}, {"diagnostics", Json::array()}});
  std::string uri = document->uri();
  session.documents.erase(uri);
}

void DidChangeConfiguration(Session& session, Json& params) {
  const Json& settings = Member(params, "settings");
  if (!settings.is_object()) return;
  Json fyl = settings.value("fyl", Json::object());
  if (!fyl.is_object() || !fyl.contains("filter") || !fyl["filter"].is_string()) return;
  session.filter = fyl["filter"].get<std::string>();
  session.filterGiven = true;
  for (auto& entry : session.documents) entry.second->MarkStale();
}

}  // namespace fyl_lsp
