// One analysis of a document's buffer: one load of it, from memory, as the
// library would load the document's file if it held the buffer (includes
// found beside the document, through the editor's open documents first),
// which the check and the document model (document_model.h) both hear;
// and what `fyl check` reports of it in its own terms (analysis/check.h).
// Nothing is written anywhere.

#ifndef FYL_TOOLS_LSP_ANALYSIS_H_
#define FYL_TOOLS_LSP_ANALYSIS_H_

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/check.h"
#include "analysis/loaded_table.h"
#include "analysis/source_file.h"
#include "lookup/lookup_answer.h"
#include "lsp/document_model.h"
#include "reader/include_opener.h"

namespace fyl_lsp {

class Analysis {
 public:
  // `name`: the path of the document's file as the reader is to open it, or
  // the name it is shown by when it has none; `text`: the buffer; `opener`:
  // what include paths open; `lines`: about how many lines it has;
  // `config`: the project file of the document, or null. Throws
  // std::bad_alloc when there is too little memory.
  Analysis(const std::string& name, const std::string& text, size_t lines,
           const std::string& filter, fyl::IncludeOpener* opener,
           const fyl_tool::ProjectConfig* config = nullptr);
  // An analysis that read nothing (when there was too little memory for
  // one): no findings, no rows.
  explicit Analysis(const std::string& filter) : filter_(filter) {}

  const DocumentModel& model() const { return model_; }
  // The check's findings, the document named as it was given.
  const std::vector<fyl_tool::Diagnostic>& findings() const { return findings_; }
  const std::string& filter() const { return filter_; }
  bool IsDocument(const std::string& path) const { return path == document_; }
  // Whether the load read the file of key `key` (open_documents.h), besides
  // the document.
  bool Included(const std::string& key) const { return included_.count(key) != 0; }

  // What a lookup of `key` answers, with every try.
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
  const fyl_tool::SourceFile* IncludedFile(const std::string& path) const;

 private:
  std::string document_;
  std::string filter_;
  fyl_tool::LoadedTable table_;
  DocumentModel model_;
  std::vector<fyl_tool::Diagnostic> findings_;
  std::map<std::string, fyl_tool::SourceFile> files_;  // by the reader's path
  std::set<std::string> included_;                     // their keys
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_ANALYSIS_H_
