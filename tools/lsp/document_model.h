// What the server knows of one document: the load of its buffer as the
// library loads it, with the reader's own account of every line of the
// document (what kind it is, where its tokens, include path and binding
// items stand, what came of each) and of where each row was defined, in the
// document and in the files it includes; and what `fyl check` reports.
//
// Everything here comes from the reader and its observer, the parse that
// `fyl check`, `fyl dump` and `fyl lookup --explain` use, so that the editor
// and the command line never disagree about a file.

#ifndef FYL_TOOLS_LSP_DOCUMENT_MODEL_H_
#define FYL_TOOLS_LSP_DOCUMENT_MODEL_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/loaded_table.h"
#include "analysis/read_recorder.h"
#include "analysis/source_file.h"
#include "lookup/lookup_answer.h"
#include "lsp/diagnostics_adapter.h"

namespace fyl_lsp {

// Bytes [start, end) of a line.
struct Span {
  size_t start = 0, end = 0;
  // Whether a cursor at byte `column` is on the span (just behind it counts).
  bool Holds(size_t column) const { return column >= start && column <= end; }
};

// One token of a definition line as the scan read it.
struct DefinitionToken {
  Span span;
  int index = 0;     // 0 the name, 1 the value type ... 8 the third text
  std::string text;  // as read: a cut token holds what was read as this token
};

struct DefinitionLineModel {
  std::string key;  // the name token, "Name#variant", as a lookup would ask for it
  std::vector<DefinitionToken> tokens;
};

struct IncludeModel {
  Span path;  // the path on the line
  fyl::IncludeOutcome outcome = fyl::kIncludeNoPath;
  std::string written;  // as the line gives it
  std::string found;    // as the reader opened it, "" unless found
  std::string tried;    // the path beside the document tried, "" if none
};

struct ItemModel {
  Span span;
  std::string written;
  fyl::BindingItemOutcome outcome = fyl::kItemQuoted;
  std::string key;  // the name and variant it bound; "" when passed over
};

struct BindingModel {
  Span name;
  std::string bindingName;
  bool passes = false;
  std::vector<ItemModel> items;
};

// The line a row was last defined by, with where its name token stands.
struct DefinitionSite {
  fyl_tool::Place place;
  std::string head;  // the line's text up to the end of the name token
  Span name;
};

class DocumentModel : public fyl_tool::ReadRecorder {
 public:
  std::map<int, DefinitionLineModel> definitionLines;  // by 1-based line
  std::map<int, IncludeModel> includes;
  std::map<int, BindingModel> bindings;
  int bindingsHeader = 0;  // its line, 0 when the document has none
  // Every definition line that wrote a row, in every file, by file and line.
  std::map<std::pair<std::string, int>, DefinitionSite> sites;

  void LineRead(fyl::ReadPass pass, const fyl::Line& line, fyl::LineKind kind) override;
  // The tokens of every definition line of the document, also when the
  // definitions pass never reaches it.
  bool HearsDefinitionScans() const override { return true; }
  void DefinitionLineScanned(const fyl::Line& line,
                             const fyl::DefinitionScan& scan) override;
  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* writtenPath, const char* triedPath, const char* foundPath,
                   const fyl::IncludeSpans& spans) override;
  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem problem, bool passes,
                       const fyl::BindingSpans& spans) override;
  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row, const fyl::ItemSpans& spans) override;
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite write, const fyl::DefinitionRow* before,
                         const fyl::DefinitionRow* after) override;

 private:
  // The document's own lines, not those of a file it includes (which may
  // be the document itself, read a second time).
  bool InDocument() const { return !InIncludedFile(); }

  BindingModel* binding_ = nullptr;  // the binding line whose items are coming
};

// One analysis of a document's buffer: one load of it, which the check and
// the document model both hear. The saved file is loaded when it may hold
// the buffer (a regular file of its size) and is kept when the load read the
// buffer's bytes from it; otherwise the buffer is loaded from a copy
// (staged_file.h). Throws std::bad_alloc when there is too little memory.
class Analysis {
 public:
  // `documentPath`: the path of the document's file as the reader is to
  // open it ("" when it has none); `text`: the buffer.
  Analysis(const std::string& documentPath, const std::string& text,
           const std::string& filter);
  // An analysis that read nothing (when there was too little memory for
  // one): no findings, no rows.
  explicit Analysis(const std::string& filter) : filter_(filter) {}

  const DocumentModel& model() const { return model_; }
  const std::vector<CheckFinding>& findings() const { return findings_; }
  // Whether the buffer could be read as a file at all.
  bool read() const { return read_; }
  // Whether includes were resolved beside the document (see staged_file.h).
  bool besideDocument() const { return beside_; }
  const std::string& filter() const { return filter_; }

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
  fyl_tool::LoadedTable table_;
  DocumentModel model_;
  std::vector<CheckFinding> findings_;
  std::map<std::string, fyl_tool::SourceFile> files_;  // by the reader's path
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DOCUMENT_MODEL_H_
