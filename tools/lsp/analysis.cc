/*
 * Loads and checks one buffer in the constructor, then answers questions from what that load left
 * behind. The load fills the table, the findings and the files it read, and reports to the model
 * as its observer; the other methods just read these. Lookup is the shared step: Explain prints
 * its tries, and DefinitionOf takes the last of them to the model for a place.
 */
#include "lsp/analysis.h"

#include <algorithm>
#include <cstring>

#include "dbfast.h"
#include "lookup/find_definition.h"
#include "lsp/open_documents.h"

namespace fyl_lsp {

Analysis::Analysis(const std::string& name, const std::string& text, size_t lines,
                   const std::string& filter, fyl::IncludeOpener* opener,
                   const fyl_tool::ProjectConfig* config)
    : document_(name), filter_(filter) {
  model_.Expect(lines);
  fyl_tool::CheckLoad load;
  load.observer = &model_;
  load.table = &table_;
  load.sources = &files_;
  load.opener = opener;
  fyl_tool::CheckSettings settings;
  settings.filter = filter_;
  // "[ALL]" counts as no filter given, though its text is still passed on in the settings.
  settings.filterGiven = filter_ != "[ALL]";
  settings.config = config;
  findings_ = fyl_tool::CheckDefinitionFile(name, std::string_view(text), settings, load);
  // The document's own entry has to go before the keys are gathered, or Included and IncludedFile
  // would answer for the document too.
  files_.erase(document_);
  for (const auto& file : files_) included_.insert(FileKey(file.first));
}

const fyl_tool::SourceFile* Analysis::IncludedFile(const std::string& path) const {
  auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

fyl_tool::Answer Analysis::Lookup(const std::string& key) const {
  // The model keeps the histories, and the recorder it is knows no row.
  fyl_tool::Answer answer;
  fyl_tool::Explain(table_, model_, key, &answer);
  for (fyl_tool::Answer::Try& tried : answer.tries) {
    if (std::strcmp(tried.outcome, "no row") != 0)
      tried.history = model_.HistoryOf(tried.name);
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
  // The last try stands for the answer. A row that no definition line wrote still ends in false,
  // from SiteOf.
  if (!answer.found || answer.tries.empty()) return false;
  const fyl_tool::Answer::Try& found = answer.tries.back();
  return model_.SiteOf(found.name, site);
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
      // Empty texts leave no gap: type T with texts "a", "" and "b" gives "T a b".
      if (!text.empty()) detail += " " + text;
    }
    names.emplace_back(fyl_tool::FullName(row), detail);
  }
  return names;
}

}  // namespace fyl_lsp
