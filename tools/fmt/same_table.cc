#include "fmt/same_table.h"

#include <string.h>

#include <algorithm>

#include "analysis/loaded_table.h"
#include "reader/binding_line.h"
#include "reader/line_kinds.h"
#include "reader/line_reader.h"

namespace fyl_fmt {
namespace {

// A field that no other field can run into: its length, ":", its bytes.
void Put(std::string* out, const std::string& field) {
  *out += std::to_string(field.size()) + ":" + field + " ";
}

}  // namespace

std::vector<std::string> BindingNamesOf(const std::string& text, size_t maxNames) {
  fyl::FileText file;
  file.data = const_cast<char*>(text.data());
  file.size = text.size();
  file.hasZeroByte = memchr(text.data(), '\0', text.size()) != nullptr;
  fyl::LineReader lines(file);
  fyl::Line line;
  bool bindings = false;
  std::vector<std::string> names;
  while (lines.Next(&line) && names.size() < maxNames) {
    if (fyl::IsCommentLine(line) || fyl::IsShortLine(line)) continue;
    if (!bindings) {
      bindings = fyl::IsBindingsHeader(line);
      continue;
    }
    fyl::BindingLine binding;
    if (!fyl::ScanBindingLine(line, &binding)) continue;
    std::string name = binding.name;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::vector<FilterList> FilterListsFor(const std::vector<std::string>& names) {
  std::vector<FilterList> filters = {std::nullopt, std::string(), std::string("[ALL]")};
  std::string all;
  for (const std::string& name : names) {
    filters.push_back(name);
    all += (all.empty() ? "" : " ") + name;
  }
  if (names.size() > 1) filters.push_back(all);
  return filters;
}

std::vector<FilterList> FilterListsOf(const std::string& text, size_t maxNames) {
  return FilterListsFor(BindingNamesOf(text, maxNames));
}

std::vector<std::string> TablesOf(const std::string& path,
                                  const std::vector<FilterList>& filters) {
  std::vector<std::string> tables;
  for (const FilterList& filter : filters) {
    fyl_tool::LoadedTable table;
    const int result =
        table.Load(filter ? filter->c_str() : nullptr, path.c_str(), nullptr);
    std::string out = "result " + std::to_string(result) + "\n";
    for (const fyl::DefinitionRow& row : table.Rows()) {
      using fyl_tool::Column;
      for (const std::string& field :
           {Column(row.name), Column(row.variant), Column(row.valueType),
            Column(row.valueClass), std::to_string(row.length),
            std::to_string(row.precision), std::to_string(row.bindCount),
            std::to_string(row.falseFlag), Column(row.text1), Column(row.text2),
            Column(row.text3)}) {
        Put(&out, field);
      }
      out += "\n";
    }
    tables.push_back(out);
  }
  return tables;
}

}  // namespace fyl_fmt
