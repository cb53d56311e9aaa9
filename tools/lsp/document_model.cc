#include "lsp/document_model.h"

#include <cstring>

#include "analysis/loaded_table.h"
#include "lookup/find_definition.h"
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

}  // namespace

void DocumentModel::FileOpened(const char* path, int nested) {
  ReadRecorder::FileOpened(path, nested);
  if (nested == 0) ++documentReads_;
}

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

}  // namespace fyl_lsp
