// One analysis of a document's buffer: one load of it, as the library loads
// it, which the check and the document model (document_model.h) both hear,
// and what `fyl check` reports of it in its own terms (analysis/check.h).
//
// The saved file is loaded when the document says it may hold the buffer
// and the system says it is a regular file of the buffer's size, and is
// kept when the load read the buffer's bytes from it; otherwise the buffer
// is loaded from a copy (staged_file.h).

#ifndef FYL_TOOLS_LSP_ANALYSIS_H_
#define FYL_TOOLS_LSP_ANALYSIS_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/check.h"
#include "analysis/loaded_table.h"
#include "analysis/source_file.h"
#include "lookup/lookup_answer.h"
#include "lsp/document_model.h"

namespace fyl_lsp {

class Analysis {
 public:
  // `documentPath`: the path of the document's file as the reader is to
  // open it ("" when it has none); `text`: the buffer; `mayBeSaved`: whether
  // the saved file is worth loading for it. Throws std::bad_alloc when there
  // is too little memory.
  Analysis(const std::string& documentPath, const std::string& text,
           const std::string& filter, bool mayBeSaved);
  // An analysis that read nothing (when there was too little memory for
  // one): no findings, no rows.
  explicit Analysis(const std::string& filter) : filter_(filter) {}

  const DocumentModel& model() const { return model_; }
  // The check's findings, every path in them as Shown gives it.
  const std::vector<fyl_tool::Diagnostic>& findings() const { return findings_; }
  // Whether the buffer could be read as a file at all.
  bool read() const { return read_; }
  // Whether includes were resolved beside the document (see staged_file.h).
  bool besideDocument() const { return beside_; }
  const std::string& filter() const { return filter_; }
  // How many loads it took (one unless the saved file did not hold the
  // buffer after all).
  int loads() const { return loads_; }

  // The document's path for the path a read used (the staged copy's is the
  // document's), every other path as it is.
  std::string Shown(const std::string& readerPath) const;
  bool IsDocument(const std::string& shownPath) const { return shownPath == document_; }

  // What a lookup of `key` answers, with every try; the files named as the
  // document's for its staged copy.
  fyl_tool::Answer Lookup(const std::string& key) const;
  // "KEY: TYPE "t1" "t2" "t3" precision P" and a line for each try, as
  // `fyl lookup --explain` prints them.
  std::string Explain(const std::string& key) const;
  // Where the answer to `key` was defined; false when it is not defined.
  bool DefinitionOf(const std::string& key, DefinitionSite* site) const;

  // Every row with a value type, in insertion order: name and variant, and a
  // short description.
  std::vector<std::pair<std::string, std::string>> DefinedNames() const;

  // The bytes of a file that the load included, as it read them, by the
  // path the findings give it; null for any other.
  const fyl_tool::SourceFile* IncludedFile(const std::string& shownPath) const;

 private:
  // The one load of `path` (the saved file, or the buffer's copy).
  void Load(const std::string& path);

  std::string document_;
  std::string staged_;
  std::string filter_;
  bool read_ = false;
  bool beside_ = true;
  int loads_ = 0;
  fyl_tool::LoadedTable table_;
  DocumentModel model_;
  std::vector<fyl_tool::Diagnostic> findings_;
  std::map<std::string, fyl_tool::SourceFile> files_;  // by the reader's path
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_ANALYSIS_H_
