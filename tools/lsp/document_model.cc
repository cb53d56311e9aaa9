#include "lsp/document_model.h"

#include <cstring>

#include "dbfast.h"
#include "lookup/find_definition.h"
#include "lsp/staged_file.h"
#include "reader/binding_line.h"
#include "reader/token_scanner.h"

namespace fyl_lsp {
namespace {

Span SpanOf(const char* lineText, const char* text, size_t length, size_t lineLength) {
  // Texts the reader hands out for a line point into that line.
  if (text < lineText || text > lineText + lineLength) return Span{};
  size_t start = static_cast<size_t>(text - lineText);
  size_t end = start + length > lineLength ? lineLength : start + length;
  return Span{start, end};
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

}  // namespace

void DocumentModel::LineRead(fyl::ReadPass pass, const fyl::Line& line,
                             fyl::LineKind kind) {
  if (!InDocument() || pass != fyl::kHeaderPass) return;
  if (kind == fyl::kBindingsHeaderLine) bindingsHeader = line.number;
}

void DocumentModel::DefinitionLineScanned(const fyl::Line& line,
                                          const fyl::DefinitionScan& scan) {
  if (!InDocument() || scan.count == 0) return;
  DefinitionLineModel model;
  model.key = std::string(scan.tokens[0].text, scan.tokens[0].length);
  for (int i = 0; i < scan.count && i < 9; ++i) {
    const fyl::ScannedToken& token = scan.tokens[i];
    model.tokens.push_back(
        DefinitionToken{SpanOf(line.text, token.text, token.length, line.length), i,
                        std::string(token.text, token.length)});
  }
  definitionLines[line.number] = model;
}

void DocumentModel::IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                                const char* writtenPath, const char* triedPath,
                                const char* foundPath, const fyl::IncludeSpans& spans) {
  if (!InDocument() || outcome == fyl::kIncludeInIncludedFile) return;
  IncludeModel model;
  model.outcome = outcome;
  model.written = writtenPath != nullptr ? writtenPath : "";
  model.tried = triedPath != nullptr ? triedPath : "";
  model.found = foundPath != nullptr ? foundPath : "";
  model.path = Span{spans.path.start, spans.path.end};
  includes[line.number] = model;
}

void DocumentModel::BindingLineRead(const fyl::Line& line,
                                    const fyl::BindingLine* binding,
                                    fyl::BindingLineProblem problem, bool passes,
                                    const fyl::BindingSpans& spans) {
  ReadRecorder::BindingLineRead(line, binding, problem, passes, spans);
  binding_ = nullptr;
  if (!InDocument() || binding == nullptr) return;
  BindingModel& model = bindings[line.number];
  model = BindingModel();
  model.bindingName = binding->name;
  model.passes = passes;
  model.name = Span{spans.name.start, spans.name.end};
  binding_ = &model;
}

void DocumentModel::BindingItem(const char* text, size_t length,
                                fyl::BindingItemOutcome outcome,
                                const fyl::DefinitionRow* row,
                                const fyl::ItemSpans& spans) {
  ReadRecorder::BindingItem(text, length, outcome, row, spans);
  if (binding_ == nullptr) return;
  // The blanks that end an item are the list's, not the name's: the item
  // is its name and variant.
  ItemModel item;
  item.span = Span{spans.name.start, spans.variant.end};
  item.written = std::string(text, item.span.end - item.span.start);
  item.outcome = outcome;
  if (row != nullptr) item.key = fyl_tool::FullName(*row);
  binding_->items.push_back(item);
}

void DocumentModel::DefinitionApplied(const fyl::Line& line,
                                      const fyl::DefinitionScan& scan,
                                      fyl::DefinitionWrite write,
                                      const fyl::DefinitionRow* before,
                                      const fyl::DefinitionRow* after) {
  ReadRecorder::DefinitionApplied(line, scan, write, before, after);
  if (write != fyl::kRowInserted && write != fyl::kRowUpdated) return;
  DefinitionSite site;
  site.place = At(line);
  if (scan.count > 0) {
    site.name =
        SpanOf(line.text, scan.tokens[0].text, scan.tokens[0].length, line.length);
    site.head = std::string(line.text, site.name.end);
  }
  sites[{site.place.file, site.place.line}] = site;
}

Analysis::Analysis(const std::string& documentPath, const std::string& text,
                   const std::string& filter)
    : document_(documentPath), filter_(filter) {
  if (!documentPath.empty() && SavedFileMayHold(documentPath, text.size())) {
    Load(documentPath);
    auto saved = files_.find(documentPath);
    if (saved != files_.end() && saved->second.bytes() == text) {
      read_ = true;
      staged_ = document_;
      files_.erase(saved);
      return;
    }
    // Another text of the same size: the buffer is read from its copy.
    model_ = DocumentModel();
    findings_.clear();
    files_.clear();
  }
  StagedFile staged(documentPath, text);
  if (staged.path().empty()) return;
  read_ = true;
  beside_ = staged.besideDocument();
  staged_ = staged.path();
  if (document_.empty()) document_ = staged_;
  Load(staged_);
  files_.erase(staged_);
  if (staged_ == document_) return;
  // The copy is gone once this returns: speak of the document instead.
  for (CheckFinding& finding : findings_) {
    finding.place.file = Shown(finding.place.file);
    ReplaceAll(&finding.message, staged_, document_);
    for (CheckNote& note : finding.notes) {
      note.place.file = Shown(note.place.file);
      ReplaceAll(&note.message, staged_, document_);
    }
    for (CheckPlace& include : finding.includedFrom) include.file = Shown(include.file);
  }
}

void Analysis::Load(const std::string& path) {
  fyl_tool::CheckLoad load;
  load.observer = &model_;
  load.table = &table_;
  load.sources = &files_;
  findings_ = CheckFile(path, filter_, load);
}

const fyl_tool::SourceFile* Analysis::IncludedFile(const std::string& shownPath) const {
  auto found = files_.find(shownPath);
  return found == files_.end() ? nullptr : &found->second;
}

std::string Analysis::Shown(const std::string& readerPath) const {
  return readerPath == staged_ ? document_ : readerPath;
}

fyl_tool::Answer Analysis::Lookup(const std::string& key) const {
  fyl_tool::Answer answer;
  fyl_tool::Explain(table_, model_, key, &answer);
  for (fyl_tool::Answer::Try& tried : answer.tries) {
    tried.history.defined.file = Shown(tried.history.defined.file);
    tried.history.madeBy.place.file = Shown(tried.history.madeBy.place.file);
  }
  return answer;
}

std::string Analysis::Explain(const std::string& key) const {
  fyl_tool::Answer answer = Lookup(key);
  std::string text = fyl_tool::AnswerText(answer);
  for (const fyl_tool::Answer::Try& tried : answer.tries) {
    text += "\n" + fyl_tool::TriedText(tried);
  }
  return text;
}

bool Analysis::DefinitionOf(const std::string& key, DefinitionSite* site) const {
  fyl_tool::Answer answer = Lookup(key);
  if (!answer.found || answer.tries.empty()) return false;
  const fyl_tool::Answer::Try& found = answer.tries.back();
  fyl_tool::RowHistory history = model_.HistoryOf(found.name);
  if (!history.defined.known()) return false;
  auto at = model_.sites.find({history.defined.file, history.defined.line});
  if (at == model_.sites.end()) return false;
  *site = at->second;
  site->place.file = Shown(site->place.file);
  return true;
}

std::vector<std::pair<std::string, std::string>> Analysis::DefinedNames() const {
  std::vector<std::pair<std::string, std::string>> names;
  fyl::DefinitionRow row;
  for (long long i = 0; table_.RowAt(i, &row); ++i) {
    if (row.valueType[0] == '\0') continue;
    std::string detail = fyl_tool::Column(row.valueType);
    for (const std::string& text :
         {fyl_tool::Column(row.text1), fyl_tool::Column(row.text2),
          fyl_tool::Column(row.text3)}) {
      if (!text.empty()) detail += " " + text;
    }
    names.emplace_back(fyl_tool::FullName(row), detail);
  }
  return names;
}

}  // namespace fyl_lsp
