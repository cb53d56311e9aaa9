/*
 * Keeps a document's text, line index, generation and stale mark in step. SetText builds the index
 * anew and Edit patches it; both raise the generation, which tells Formatted whether work done
 * ahead belongs to the present text, and both mark the analysis stale until SetAnalysis installs
 * another.
 */
#include "lsp/document.h"

#include "lsp/format_adapter.h"
#include "lsp/open_documents.h"

namespace fyl_lsp {

Document::Document(const std::string& uri, const std::string& path, std::string text,
                   const Json& version, WorkCounters* counters)
    : uri_(uri), path_(path), version_(version), counters_(counters) {
  if (!path_.empty()) key_ = FileKey(path_);
  SetText(std::move(text));
}

void Document::SetText(std::string text) {
  text_ = std::move(text);
  lines_.reset(new LineIndex(text_));
  ++generation_;
  ++counters_->lineIndexBuilds;
  stale_ = true;
}

bool Document::Edit(int startLine, size_t startCharacter, int endLine,
                    size_t endCharacter, const std::string& with,
                    PositionEncoding encoding) {
  // Both offsets are worked out before the replacement, while the index still describes the old
  // text.
  size_t start = lines_->ToOffset(startLine, startCharacter, encoding);
  size_t end = lines_->ToOffset(endLine, endCharacter, encoding);
  if (end < start) return false;
  text_.replace(start, end - start, with);
  lines_->Replaced(start, end, with.size());
  ++generation_;
  stale_ = true;
  return true;
}

bool Document::Formatted(std::string* formatted) {
  bool offers = false;
  if (ahead_.Take(generation_, formatted, &offers)) return offers;
  return FormatText(text_, formatted);
}

std::unique_ptr<Analysis> Document::SetAnalysis(std::unique_ptr<Analysis> analysis) {
  // After the swap the parameter holds the previous analysis, null the first time.
  analysis_.swap(analysis);
  stale_ = false;
  return analysis;
}

}  // namespace fyl_lsp
