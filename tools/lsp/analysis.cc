#include "lsp/analysis.h"

#include "dbfast.h"
#include "lookup/find_definition.h"
#include "lsp/staged_file.h"

namespace fyl_lsp {
namespace {

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

}  // namespace

Analysis::Analysis(const std::string& documentPath, const std::string& text,
                   const std::string& filter, bool mayBeSaved)
    : document_(documentPath), filter_(filter) {
  if (mayBeSaved && !documentPath.empty() &&
      SavedFileMayHold(documentPath, text.size())) {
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
  for (fyl_tool::Diagnostic& finding : findings_) {
    finding.location.file = Shown(finding.location.file);
    ReplaceAll(&finding.message, staged_, document_);
    for (fyl_tool::Note& note : finding.notes) {
      if (!note.location.file.empty()) note.location.file = Shown(note.location.file);
      ReplaceAll(&note.message, staged_, document_);
    }
    for (fyl_tool::Location& include : finding.includedFrom) {
      include.file = Shown(include.file);
    }
  }
}

void Analysis::Load(const std::string& path) {
  ++loads_;
  fyl_tool::CheckLoad load;
  load.observer = &model_;
  load.table = &table_;
  load.sources = &files_;
  fyl_tool::CheckSettings settings;
  settings.filter = filter_;
  settings.filterGiven = filter_ != "[ALL]";
  findings_ = fyl_tool::CheckDefinitionFile(path, std::nullopt, settings, load);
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
