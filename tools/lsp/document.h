// An open document: the text of the latest version the client sent, its
// lines (indexed once for the version, and then kept up to date by each
// edit, which looks at the edit's bytes only), and the latest analysis of
// it, which may be of an earlier version until the server gets to it.

#ifndef FYL_TOOLS_LSP_DOCUMENT_H_
#define FYL_TOOLS_LSP_DOCUMENT_H_

#include <memory>
#include <string>

#include "lsp/analysis.h"
#include "lsp/format_ahead.h"
#include "lsp/json_rpc.h"
#include "lsp/text_positions.h"
#include "lsp/work_counters.h"

namespace fyl_lsp {

class Document {
 public:
  // `path`: as the reader opens the document's file, "" when it has none.
  Document(const std::string& uri, const std::string& path, std::string text,
           const Json& version, WorkCounters* counters);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& uri() const { return uri_; }
  const std::string& path() const { return path_; }
  // The file's key (open_documents.h), "" when it has none.
  const std::string& key() const { return key_; }
  // The name its analyses load it by: its path, or its URI.
  const std::string& name() const { return path_.empty() ? uri_ : path_; }
  const std::string& text() const { return text_; }
  const LineIndex& lines() const { return *lines_; }
  const Json& version() const { return version_; }

  // A whole new text.
  void SetText(std::string text);
  // Replaces what stands between two positions of the text (as the lines
  // stand now) by `with`; false, changing nothing, when the end comes
  // before the start.
  bool Edit(int startLine, size_t startCharacter, int endLine, size_t endCharacter,
            const std::string& with, PositionEncoding encoding);
  void SetVersion(const Json& version) { version_ = version; }

  // Has the text as it stands now formatted ahead (format_ahead.h).
  void OfferFormatting() { ahead_.Offer(generation_, text_); }
  // The text formatted as `fyl fmt` writes it, and whether the formatter
  // offers it (format_adapter.h): as formatted ahead when the text was
  // offered, else formatted now.
  bool Formatted(std::string* formatted);

  // Whether the text changed since the analysis was made (or none was), or
  // what it depends on did (a file it includes, the filter list).
  bool stale() const { return stale_; }
  void MarkStale() { stale_ = true; }
  const Analysis& analysis() const { return *analysis_; }
  // Returns the one it replaces, for the caller to drop when it suits it.
  std::unique_ptr<Analysis> SetAnalysis(std::unique_ptr<Analysis> analysis);

 private:
  std::string uri_, path_, key_, text_;
  std::unique_ptr<LineIndex> lines_;
  Json version_;
  WorkCounters* counters_;
  bool stale_ = true;
  uint64_t generation_ = 0;  // one more for each change of the text
  std::unique_ptr<Analysis> analysis_;
  FormatAhead ahead_;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DOCUMENT_H_
