// The reader's own account of every line of a document, as one load of it
// tells it (what kind each line is, where its tokens, include path and
// binding items stand, what came of each) and of where each row was
// defined and bound, in the document and in the files it includes.
//
// Everything here comes from the reader and its observer, the parse that
// `fyl check`, `fyl dump` and `fyl lookup --explain` use, so that the editor
// and the command line never disagree about a file.
//
// The model is built beside every analysis and dropped with it, so it is
// kept compact: each kind of record in one vector in reading order, found by
// its line with a binary search, and every text a view into one arena; a
// row's history is put together when asked for (a hover), from the records.

#ifndef FYL_TOOLS_LSP_DOCUMENT_MODEL_H_
#define FYL_TOOLS_LSP_DOCUMENT_MODEL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/read_recorder.h"
#include "analysis/text_arena.h"

namespace fyl_lsp {

// Whether a cursor at byte `column` of a line is on `span`, the reader's
// bytes [start, end) of the line (just behind it counts).
inline bool Holds(const fyl::LineSpan& span, size_t column) {
  return column >= span.start && column <= span.end;
}

// One token of a definition line as the scan read it.
struct DefinitionToken {
  fyl::LineSpan span{};
  int index = 0;          // 0 the name, 1 the value type ... 8 the third text
  std::string_view text;  // as read: a cut token holds what was read as this token
};

struct DefinitionLineModel {
  int line = 0;          // 1-based
  std::string_view key;  // the name token, "Name#variant", as a lookup would ask for it
  uint32_t firstToken = 0, tokenCount = 0;  // of the model's tokens (Tokens)
  std::string_view text;                    // the line as the reader read it
};

struct IncludeModel {
  int line = 0;
  fyl::LineSpan path{};  // the path on the line
  fyl::IncludeOutcome outcome = fyl::kIncludeNoPath;
  std::string_view written;  // as the line gives it
  std::string_view found;    // as the reader opened it, "" unless found
  std::string_view tried;    // the path beside the document tried, "" if none
};

struct ItemModel {
  fyl::LineSpan span{};
  std::string_view written;
  fyl::BindingItemOutcome outcome = fyl::kItemQuoted;
  std::string_view key;  // the name and variant it bound; "" when passed over
  uint32_t use = 0;      // the binding line it stands on, of every file's
};

struct BindingModel {
  int line = 0;
  fyl::LineSpan name{};
  fyl::LineSpan list{};  // the item list: behind the "=" and the whitespace after it
  std::string_view bindingName;
  bool passes = false;
  uint32_t firstItem = 0, itemCount = 0;  // of DocumentModel::Items
};

// The line a row was last defined by, with where its name token stands.
struct DefinitionSite {
  fyl_tool::Location place;
  std::string head;  // the line's text up to the end of the name token
  fyl::LineSpan name{};
};

// The tokens of one definition line, worked out of the model's packed form.
struct TokenList {
  using value_type = DefinitionToken;
  DefinitionToken tokens[9];
  size_t count = 0;
  const DefinitionToken* begin() const { return tokens; }
  const DefinitionToken* end() const { return tokens + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const DefinitionToken& operator[](size_t i) const { return tokens[i]; }
};

// Records [begin, end) of one of the model's vectors.
template <typename T>
class Run {
 public:
  using value_type = T;
  Run(const T* begin, const T* end) : begin_(begin), end_(end) {}
  const T* begin() const { return begin_; }
  const T* end() const { return end_; }
  size_t size() const { return static_cast<size_t>(end_ - begin_); }
  bool empty() const { return begin_ == end_; }
  const T& operator[](size_t i) const { return begin_[i]; }

 private:
  const T *begin_, *end_;
};

class DocumentModel : public fyl_tool::ReadRecorder {
 public:
  // Only the files are followed by the recorder: histories come from here.
  DocumentModel() : ReadRecorder(false) {}
  DocumentModel(const DocumentModel&) = delete;
  DocumentModel& operator=(const DocumentModel&) = delete;

  // The document's lines of each kind, in line order.
  const std::vector<DefinitionLineModel>& definitionLines() const { return definitions_; }
  const std::vector<IncludeModel>& includes() const { return includes_; }
  const std::vector<BindingModel>& bindings() const { return bindings_; }
  // The one at 1-based `line`; null when that line is of another kind.
  const DefinitionLineModel* DefinitionLineAt(int line) const;
  const IncludeModel* IncludeAt(int line) const;
  const BindingModel* BindingAt(int line) const;
  TokenList Tokens(const DefinitionLineModel& line) const;
  Run<ItemModel> Items(const BindingModel& binding) const;
  int bindingsHeader() const { return bindingsHeader_; }  // its line, 0 when none

  // Where the row of `fullName` (name and variant) was defined, made and
  // counted, in every file, as fyl_tool::ReadRecorder would tell it.
  fyl_tool::RowHistory HistoryOf(std::string_view fullName) const;
  // The definition line that wrote the row last; false when none did.
  bool SiteOf(std::string_view fullName, DefinitionSite* site) const;

  // Room for a document of about `lines` lines, before its load.
  void Expect(size_t lines);

  // How many times the document itself was read (once a load).
  int documentReads() const { return documentReads_; }

  void FileOpened(const char* path, int nested) override;
  void FileClosed(const char* path, int nested, int result) override;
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
  // A binding line of any file, and a row's definition in any file.
  struct Use {
    uint32_t file;
    int line;
    std::string_view binding;
  };
  // A token's bytes of its line (lines are at most a few thousand bytes).
  struct PackedToken {
    uint32_t start, end;
  };
  struct Defined {
    uint32_t file;
    int line;
    fyl::LineSpan name{};
    std::string_view head, fullName;
  };

  // The document's own lines, not those of a file it includes (which may
  // be the document itself, read a second time).
  bool InDocument() const { return !InIncludedFile(); }
  std::string_view Keep(std::string_view text) {
    return std::string_view(arena_.Keep(text), text.size());
  }
  // The file being read, in files_.
  std::string_view KeepName(const fyl::DefinitionRow& row);
  // The tokens of `scan`, a scan of `line`'s text at `text` (`length` bytes).
  void TakeScan(DefinitionLineModel* line, const char* text, size_t length,
                const fyl::DefinitionScan& scan);
  uint32_t FileIndex() const { return open_.empty() ? 0 : open_.back(); }
  fyl_tool::Location PlaceOf(uint32_t file, int line) const {
    return fyl_tool::Location{files_[file], line};
  }

  fyl_tool::TextArena arena_;
  std::vector<DefinitionLineModel> definitions_;
  std::vector<PackedToken> tokens_;
  std::vector<IncludeModel> includes_;
  std::vector<BindingModel> bindings_;
  std::vector<ItemModel> items_;
  std::vector<Use> uses_;
  std::vector<Defined> defined_;
  std::vector<std::string> files_;  // every file read, by the reader's path
  std::vector<uint32_t> open_;      // those being read, the innermost last
  size_t applied_ = 0;              // definitions_ before it were applied
  int bindingsHeader_ = 0;
  int documentReads_ = 0;
  bool inBinding_ = false;  // the items of a document's binding line are coming
  size_t binding_ = 0;      // that line, in bindings_
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DOCUMENT_MODEL_H_
