#include "lsp/session.h"

#include <filesystem>
#include <new>

#include "lsp/handlers/handlers.h"
#include "lsp/open_documents.h"
#include "lsp/params.h"
#include "lsp/uri.h"

namespace fyl_lsp {

void Session::Notify(const std::string& method, const Json& params) {
  send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void Session::Log(const std::string& message) {
  Notify("window/logMessage", Json{{"type", 3}, {"message", "fyl: " + message}});
}

Document* Session::Find(const Json& params) {
  auto found = documents.find(DocumentUri(params));
  return found == documents.end() ? nullptr : found->second.get();
}

Document* Session::Analysed(const Json& params) {
  Document* document = Find(params);
  if (document != nullptr && document->stale()) Analyse(document);
  return document;
}

bool Session::AnalyseOneStale() {
  for (auto& entry : documents) {
    if (!entry.second->stale()) continue;
    Analyse(entry.second.get());
    return true;
  }
  return false;
}

bool Session::ConfigOf(const Document& document, fyl_tool::ProjectConfig* config) {
  if (!readConfig) return false;
  std::string found =
      !configPath.empty()
          ? configPath
          : fyl_tool::FindProjectConfig(document.path().empty() ? "-" : document.path());
  if (found.empty()) return false;
  fyl_tool::ConfigError error;
  std::string shown = configPath.empty() ? fyl_tool::ShownPath(found) : found;
  if (fyl_tool::ReadProjectConfig(found, shown, config, &error)) {
    configError.clear();
    return true;
  }
  // Told once, not at each keystroke; the documents are checked without it.
  std::string told = fyl_tool::ToString(error);
  if (told != configError) {
    Notify("window/showMessage", Json{{"type", 1}, {"message", "fyl: " + told}});
    configError = told;
  }
  return false;
}

void Session::Analyse(Document* document) {
  if (beforeAnalysis) beforeAnalysis(document->uri(), document->version());
  ++counters.analyses;
  fyl_tool::ProjectConfig config;
  const bool configured = ConfigOf(*document, &config);
  std::string loadFilter = filter;
  if (configured && !filterGiven) {
    loadFilter = config.FilterFor(document->name()).value_or(filter);
  }
  // The analysis it replaces goes first: the new one then takes the memory
  // the old one had, which the process has already mapped. Nothing reads a
  // document's analysis while it is analysed again.
  document->SetAnalysis(std::unique_ptr<Analysis>(new Analysis(loadFilter))).reset();
  std::unique_ptr<Analysis> analysis;
  try {
    // Includes read the editor's buffers of the open documents.
    OpenDocuments open;
    for (const auto& entry : documents) {
      const Document& other = *entry.second;
      if (!other.key().empty()) open.Hold(other.key(), &other.text());
    }
    analysis.reset(new Analysis(document->name(), document->text(),
                                static_cast<size_t>(document->lines().LineCount()),
                                loadFilter, &open, configured ? &config : nullptr));
  } catch (const std::bad_alloc&) {
    // Too little memory for this buffer's load: the document is known as
    // one that could not be read, and the server goes on.
    document->SetAnalysis(std::unique_ptr<Analysis>(new Analysis(loadFilter)));
    Log("too little memory to load " + document->uri());
    PublishDiagnostics(*this, *document);
    return;
  }
  counters.loads += analysis->model().documentReads();
  document->SetAnalysis(std::move(analysis));
  PublishDiagnostics(*this, *document);
  // Formatting is worked out ahead once the findings are out, so that it
  // never slows their analysis down.
  document->OfferFormatting();
}

const Document* Session::DocumentAt(const std::string& shownPath) const {
  for (const auto& entry : documents) {
    const std::string& path = entry.second->path();
    if (!path.empty() && path == shownPath) return entry.second.get();
  }
  return nullptr;
}

std::string Session::UriOf(const std::string& shownPath) const {
  const Document* document = DocumentAt(shownPath);
  if (document != nullptr) return document->uri();
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(shownPath, error);
  return PathToFileUri(error ? shownPath : absolute.lexically_normal().string());
}

}  // namespace fyl_lsp
