#include "lookup/lookup_answer.h"

#include <cstring>

#include "analysis/text_escape.h"
#include "dbfast.h"
#include "lookup/find_definition.h"

namespace fyl_tool {
namespace {

// The names a lookup of `key` tries, in order, each with the variant: the key
// cut at 63 characters and split once at its last "#", then the name without
// its leading dotted components one by one.
std::vector<std::string> NamesTried(const std::string& key, std::string* variant) {
  std::string name = key.substr(0, fyl::kNameSize - 1);
  size_t hash = name.rfind('#');
  *variant = hash == std::string::npos ? "" : name.substr(hash);
  if (hash != std::string::npos) name.erase(hash);
  std::vector<std::string> names{name};
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.')) {
    name.erase(0, dot + 1);
    names.push_back(name);
  }
  return names;
}

}  // namespace

void Fill(Answer* answer, const char* valueType, const char* text1, const char* text2,
          const char* text3, int precision) {
  answer->found = true;
  answer->valueType = valueType;
  answer->text1 = text1;
  answer->text2 = text2;
  answer->text3 = text3;
  answer->precision = precision;
}

bool Explain(const LoadedTable& table, const ReadRecorder& recorder,
             const std::string& key, Answer* answer) {
  *answer = Answer();
  answer->key = key;
  const char *valueType, *text1, *text2, *text3;
  int precision;
  // A load that failed has no index: then every try finds no row.
  if (table.index() != nullptr &&
      fyl::FindDefinition(table.lookup(), key.c_str(), &valueType, &text1, &text2, &text3,
                          &precision) == 1) {
    Fill(answer, valueType, text1, text2, text3, precision);
  }
  std::string variant;
  bool found = false;
  for (const std::string& name : NamesTried(key, &variant)) {
    fyl::DefinitionRow row;
    std::memset(&row, 0, sizeof row);
    std::memcpy(row.name, name.data(), name.size());
    std::memcpy(row.variant, variant.data(), variant.size());
    Answer::Try tried{name + variant, "no row", RowHistory()};
    if (table.index() != nullptr && dbf_select(table.index(), &row) == 0) {
      tried.history = recorder.HistoryOf(name + variant);
      tried.outcome = row.valueType[0] == '\0' ? "no value type" : "found";
    }
    answer->tries.push_back(tried);
    found = std::strcmp(tried.outcome, "found") == 0;
    if (found) break;
  }
  return found == answer->found;
}

std::string AnswerText(const Answer& answer) {
  std::string text = EscapeField(answer.key) + ": ";
  if (!answer.found) return text + "not defined";
  return text + EscapeField(answer.valueType) + " \"" + EscapeField(answer.text1, '"') +
         "\" \"" + EscapeField(answer.text2, '"') + "\" \"" +
         EscapeField(answer.text3, '"') + "\" precision " +
         std::to_string(answer.precision);
}

std::string TriedText(const Answer::Try& tried) {
  std::string text = "  tried '" + EscapeField(tried.name) + "': ";
  const RowHistory& history = tried.history;
  if (std::strcmp(tried.outcome, "no row") == 0) return text + "no row";
  if (std::strcmp(tried.outcome, "found") == 0) {
    text += "found";
  } else {
    text += "a row without a value type";
    if (history.madeBy.place.known())
      text += ", made by a binding at " + ToString(history.madeBy.place);
  }
  if (history.defined.known()) text += ", defined at " + ToString(history.defined);
  return text;
}

}  // namespace fyl_tool
