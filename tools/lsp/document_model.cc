#include "lsp/document_model.h"

#include <algorithm>
#include <cstring>

#include "analysis/loaded_table.h"
#include "reader/binding_line.h"
#include "reader/token_scanner.h"

namespace fyl_lsp {
namespace {

fyl::LineSpan SpanOf(const char* lineText, const char* text, size_t length,
                     size_t lineLength) {
  // Texts the reader hands out for a line point into that line.
  if (text < lineText || text > lineText + lineLength) return fyl::LineSpan{};
  size_t start = static_cast<size_t>(text - lineText);
  size_t end = start + length > lineLength ? lineLength : start + length;
  return fyl::LineSpan{start, end};
}

// Records come in line order; one for a line already there replaces it.
template <typename Record>
Record& Put(std::vector<Record>* records, int line) {
  if (records->empty() || records->back().line < line) {
    records->emplace_back();
  } else if (records->back().line != line) {
    auto at = std::lower_bound(
        records->begin(), records->end(), line,
        [](const Record& record, int number) { return record.line < number; });
    if (at == records->end() || at->line != line) at = records->insert(at, Record());
    *at = Record();
    at->line = line;
    return *at;
  }
  records->back() = Record();
  records->back().line = line;
  return records->back();
}

template <typename Record>
const Record* Find(const std::vector<Record>& records, int line) {
  auto at = std::lower_bound(
      records.begin(), records.end(), line,
      [](const Record& record, int number) { return record.line < number; });
  return at != records.end() && at->line == line ? &*at : nullptr;
}

std::string_view Text(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

const DefinitionLineModel* DocumentModel::DefinitionLineAt(int line) const {
  return Find(definitions_, line);
}
const IncludeModel* DocumentModel::IncludeAt(int line) const {
  return Find(includes_, line);
}
const BindingModel* DocumentModel::BindingAt(int line) const {
  return Find(bindings_, line);
}

TokenList DocumentModel::Tokens(const DefinitionLineModel& line) const {
  TokenList list;
  for (uint32_t i = 0; i < line.tokenCount && i < 9; ++i) {
    const PackedToken& token = tokens_[line.firstToken + i];
    DefinitionToken& out = list.tokens[list.count++];
    out.span = fyl::LineSpan{token.start, token.end};
    out.index = static_cast<int>(i);
    out.text = line.text.substr(token.start, token.end - token.start);
  }
  return list;
}

Run<ItemModel> DocumentModel::Items(const BindingModel& binding) const {
  const ItemModel* first = items_.data() + binding.firstItem;
  return Run<ItemModel>(first, first + binding.itemCount);
}

fyl_tool::RowHistory DocumentModel::HistoryOf(std::string_view fullName) const {
  fyl_tool::RowHistory history;
  for (auto it = defined_.rbegin(); it != defined_.rend(); ++it) {
    if (it->fullName != fullName) continue;
    history.defined = PlaceOf(it->file, it->line);
    break;
  }
  for (const ItemModel& item : items_) {
    if (item.key != fullName) continue;
    const Use& use = uses_[item.use];
    fyl_tool::BindingUse bound{PlaceOf(use.file, use.line), std::string(use.binding)};
    if (item.outcome == fyl::kItemMadeRow) history.madeBy = bound;
    if (item.outcome == fyl::kItemCounted) history.countedBy.push_back(bound);
  }
  return history;
}

bool DocumentModel::SiteOf(std::string_view fullName, DefinitionSite* site) const {
  for (auto it = defined_.rbegin(); it != defined_.rend(); ++it) {
    if (it->fullName != fullName) continue;
    site->place = PlaceOf(it->file, it->line);
    site->head = std::string(it->head);
    site->name = it->name;
    return true;
  }
  return false;
}

void DocumentModel::Expect(size_t lines) {
  definitions_.reserve(lines);
  tokens_.reserve(lines * 9);
  defined_.reserve(lines);
}

std::string_view DocumentModel::KeepName(const fyl::DefinitionRow& row) {
  // fyl_tool::FullName, without a string of its own.
  const std::string_view name = fyl_tool::ColumnView(row.name);
  const std::string_view variant = fyl_tool::ColumnView(row.variant);
  return std::string_view(arena_.Keep(name, variant), name.size() + variant.size());
}

void DocumentModel::FileOpened(const char* path, int nested) {
  ReadRecorder::FileOpened(path, nested);
  if (nested == 0) ++documentReads_;
  open_.push_back(static_cast<uint32_t>(files_.size()));
  files_.push_back(path);
}

void DocumentModel::FileClosed(const char* path, int nested, int result) {
  ReadRecorder::FileClosed(path, nested, result);
  if (!open_.empty()) open_.pop_back();
}

void DocumentModel::LineRead(fyl::ReadPass pass, const fyl::Line& line,
                             fyl::LineKind kind) {
  if (InDocument() && pass == fyl::kHeaderPass && kind == fyl::kBindingsHeaderLine) {
    bindingsHeader_ = line.number;
  }
}

void DocumentModel::DefinitionLineScanned(const fyl::Line& line,
                                          const fyl::DefinitionScan& scan) {
  if (!InDocument() || scan.count == 0) return;
  DefinitionLineModel& model = Put(&definitions_, line.number);
  model.text = Keep(std::string_view(line.text, line.length));
  TakeScan(&model, line.text, line.length, scan);
}

void DocumentModel::TakeScan(DefinitionLineModel* line, const char* text, size_t length,
                             const fyl::DefinitionScan& scan) {
  line->firstToken = static_cast<uint32_t>(tokens_.size());
  line->tokenCount = 0;
  if (scan.count == 0) return;
  // A token's text is the characters it took in the line (Tokens).
  for (int i = 0; i < scan.count && i < 9; ++i) {
    const fyl::ScannedToken& token = scan.tokens[i];
    const fyl::LineSpan span = SpanOf(text, token.text, token.length, length);
    tokens_.push_back(
        PackedToken{static_cast<uint32_t>(span.start), static_cast<uint32_t>(span.end)});
  }
  line->tokenCount = static_cast<uint32_t>(tokens_.size()) - line->firstToken;
  // The name as the scan copies it into its buffer: the token as read.
  const PackedToken& name = tokens_[line->firstToken];
  line->key = line->text.substr(name.start, name.end - name.start);
}

void DocumentModel::IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                                const char* writtenPath, const char* triedPath,
                                const char* foundPath, const fyl::IncludeSpans& spans) {
  if (!InDocument() || outcome == fyl::kIncludeInIncludedFile) return;
  IncludeModel& model = Put(&includes_, line.number);
  model.outcome = outcome;
  model.written = Keep(Text(writtenPath));
  model.tried = Keep(Text(triedPath));
  model.found = Keep(Text(foundPath));
  model.path = fyl::LineSpan{spans.path.start, spans.path.end};
}

void DocumentModel::BindingLineRead(const fyl::Line& line,
                                    const fyl::BindingLine* binding,
                                    fyl::BindingLineProblem problem, bool passes,
                                    const fyl::BindingSpans& spans) {
  ReadRecorder::BindingLineRead(line, binding, problem, passes, spans);
  std::string_view name = binding != nullptr ? Keep(binding->name) : std::string_view();
  uses_.push_back(Use{FileIndex(), line.number, name});
  inBinding_ = false;
  if (!InDocument() || binding == nullptr) return;
  BindingModel& model = Put(&bindings_, line.number);
  model.bindingName = name;
  model.passes = passes;
  model.name = fyl::LineSpan{spans.name.start, spans.name.end};
  model.list = fyl::LineSpan{spans.items.start, spans.items.end};
  model.firstItem = static_cast<uint32_t>(items_.size());
  inBinding_ = true;
  binding_ = static_cast<size_t>(&model - bindings_.data());
}

void DocumentModel::BindingItem(const char* text, size_t length,
                                fyl::BindingItemOutcome outcome,
                                const fyl::DefinitionRow* row,
                                const fyl::ItemSpans& spans) {
  ReadRecorder::BindingItem(text, length, outcome, row, spans);
  if (uses_.empty()) return;
  ItemModel item;
  item.outcome = outcome;
  item.use = static_cast<uint32_t>(uses_.size() - 1);
  if (inBinding_) {
    // The blanks that end an item are the list's, not the name's: the item
    // is its name and variant.
    item.span = fyl::LineSpan{spans.name.start, spans.variant.end};
    const size_t written = item.span.end - item.span.start;
    item.written = Keep(std::string_view(text, written < length ? written : length));
    ++bindings_[binding_].itemCount;
  } else if (row == nullptr) {
    return;  // of an included file's line, and no row's history
  }
  if (row != nullptr) {
    // Most items bind the name as written: its copy serves for both.
    const std::string_view name = fyl_tool::ColumnView(row->name);
    const std::string_view variant = fyl_tool::ColumnView(row->variant);
    const std::string_view written = item.written;
    item.key = written.size() == name.size() + variant.size() &&
                       written.substr(0, name.size()) == name &&
                       written.substr(name.size()) == variant
                   ? written
                   : KeepName(*row);
  }
  items_.push_back(item);
}

void DocumentModel::DefinitionApplied(const fyl::Line& line,
                                      const fyl::DefinitionScan& scan,
                                      fyl::DefinitionWrite write,
                                      const fyl::DefinitionRow* before,
                                      const fyl::DefinitionRow* after) {
  ReadRecorder::DefinitionApplied(line, scan, write, before, after);
  const DefinitionLineModel* own = nullptr;  // the document's line, kept
  if (InDocument()) {
    // The lines come in the order the header pass read them.
    while (applied_ < definitions_.size() && definitions_[applied_].line < line.number)
      ++applied_;
    if (applied_ < definitions_.size() && definitions_[applied_].line == line.number &&
        definitions_[applied_].text == std::string_view(line.text, line.length)) {
      own = &definitions_[applied_];
    }
  }
  if (write != fyl::kRowInserted && write != fyl::kRowUpdated) return;
  Defined defined{FileIndex(), line.number, fyl::LineSpan{}, std::string_view(),
                  std::string_view()};
  const std::string_view name = fyl_tool::ColumnView(after->name);
  const std::string_view variant = fyl_tool::ColumnView(after->variant);
  if (own != nullptr && own->key.size() == name.size() + variant.size() &&
      own->key.substr(0, name.size()) == name &&
      own->key.substr(name.size()) == variant) {
    defined.fullName = own->key;
  } else {
    defined.fullName = KeepName(*after);
  }
  if (scan.count > 0) {
    defined.name =
        SpanOf(line.text, scan.tokens[0].text, scan.tokens[0].length, line.length);
    defined.head = own != nullptr ? own->text.substr(0, defined.name.end)
                                  : Keep(std::string_view(line.text, defined.name.end));
  }
  defined_.push_back(defined);
}

}  // namespace fyl_lsp
