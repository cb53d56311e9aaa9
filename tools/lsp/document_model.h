// The reader's own account of every line of a document, as one load of it
// tells it (what kind each line is, where its tokens, include path and
// binding items stand, what came of each) and of where each row was
// defined, in the document and in the files it includes.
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

#include "analysis/read_recorder.h"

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
  fyl_tool::Location place;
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

  // How many times the document itself was read (once a load).
  int documentReads() const { return documentReads_; }

  void FileOpened(const char* path, int nested) override;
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

  int documentReads_ = 0;
  BindingModel* binding_ = nullptr;  // the binding line whose items are coming
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DOCUMENT_MODEL_H_
