// Which line makes which row, by the rules of the passes:
//   - the bindings pass runs before the definitions pass, so every row that
//     must come from a binding comes before every row that a definition line
//     makes; a row with a bindCount of 0 or more must come from a binding;
//   - a binding named ALL passes "[ALL]" and makes its rows with bindCount 0,
//     each further ALL item adds one; a binding named NONE fails it and makes
//     rows with -1;
//   - a definition line writes the tokens it gives and keeps the others, so
//     a column can be set only with all the tokens before it.

#include "lookup/definition_writer.h"

#include <cstring>

#include "analysis/loaded_table.h"
#include "analysis/text_escape.h"
#include "reader/token_scanner.h"

namespace fyl_tool {
namespace {

const size_t kItemsPerLine = 1600;   // characters of items on one binding line
const int32_t kMostCounts = 100000;  // items written for the bindCount of one row

bool HasSpace(const std::string& text) {
  for (char c : text) {
    if (fyl::IsSpace(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// The item that binds the row's name and variant, or "" when none can.
std::string ItemFor(const fyl::DefinitionRow& row) {
  std::string name = Column(row.name), variant = Column(row.variant);
  if (name.find_first_of("[,\"") != std::string::npos) return "";
  // An empty name comes from an item that its brackets leave empty.
  std::string item = (name.empty() ? "[]" : name) + variant;
  if (item.size() > fyl::kNameSize - 1) return "";
  return item;
}

// The definition lines that give a row made before them (by a binding, or by
// the first of these lines) its columns; false when no lines can.
bool DefinitionLines(const fyl::DefinitionRow& row, std::vector<std::string>* lines) {
  std::string name = Column(row.name) + Column(row.variant);
  std::string type = Column(row.valueType), valueClass = Column(row.valueClass);
  std::string texts[3] = {Column(row.text1), Column(row.text2), Column(row.text3)};
  bool noTexts = texts[0].empty() && texts[1].empty() && texts[2].empty();
  if (type.empty() && valueClass.empty() && noTexts && row.length == 8 &&
      row.falseFlag == 0 && row.precision == 2) {
    return true;  // a binding's row as it is
  }
  if (Column(row.name).empty() || HasSpace(name)) return false;
  // A line that starts with a marker would not be a definition line.
  std::string token = name[0] == '[' || name[0] == '/' ? " " + name : name;
  if (type.empty()) {
    if (!valueClass.empty() || !noTexts || row.length != 8 || row.falseFlag != 0 ||
        row.precision != -1) {
      return false;
    }
    lines->push_back(token);  // a name alone sets the precision -1
    return true;
  }
  if (valueClass.empty()) {
    if (!noTexts || row.length != 8 || row.falseFlag != 0) return false;
    if (type != "FLOAT") {
      if (row.precision != -1) return false;
    } else if (row.precision == -1) {
      lines->push_back(token + " INT");  // FLOAT keeps the -1 it finds
    } else if (row.precision != 2) {
      return false;
    }
    lines->push_back(token + " " + type);
    return true;
  }
  std::string line = token + " " + type + " " + valueClass + " " +
                     (row.falseFlag ? "FALSE" : "TRUE") + " " +
                     std::to_string(row.length) + " " + std::to_string(row.precision);
  for (int i = 0; i < 3; ++i) {
    if (texts[i].empty()) {
      for (int k = i + 1; k < 3; ++k) {
        if (!texts[k].empty()) return false;
      }
      break;
    }
    line += " " + texts[i];
  }
  lines->push_back(line);
  return true;
}

// Binding lines under `binding` that name `items` in order.
void BindingLines(const std::string& binding, const std::vector<std::string>& items,
                  std::string* out) {
  std::string line;
  for (const std::string& item : items) {
    if (!line.empty() && line.size() + item.size() > kItemsPerLine) {
      *out += binding + " = " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : ", ") + item;
  }
  if (!line.empty()) *out += binding + " = " + line + "\n";
}

}  // namespace

bool WriteDefinitionFile(const std::vector<fyl::DefinitionRow>& rows, std::string* out,
                         std::string* problem) {
  // The rows up to the last one that only a binding can make are all made
  // by bindings, in their order; the rest by their definition lines.
  std::vector<std::vector<std::string>> lines(rows.size());
  size_t fromBindings = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!DefinitionLines(rows[i], &lines[i])) {
      *problem = "row " + Quote(FullName(rows[i])) +
                 " holds columns that no definition line writes";
      return false;
    }
    if (rows[i].bindCount >= 0 || lines[i].empty()) fromBindings = i + 1;
  }
  std::string bindings;
  std::vector<std::string> run, counts;
  std::string runBinding;
  for (size_t i = 0; i < fromBindings; ++i) {
    std::string item = ItemFor(rows[i]);
    if (item.empty()) {
      *problem = "row " + Quote(FullName(rows[i])) +
                 " comes from a binding, and no binding item names it";
      return false;
    }
    std::string binding = rows[i].bindCount >= 0 ? "ALL" : "NONE";
    if (binding != runBinding) {
      BindingLines(runBinding, run, &bindings);
      run.clear();
      runBinding = binding;
    }
    if (rows[i].bindCount > kMostCounts) {
      *problem = "row " + Quote(FullName(rows[i])) + " was counted " +
                 std::to_string(rows[i].bindCount) + " times, too many to write out";
      return false;
    }
    run.push_back(item);
    for (int32_t k = 0; k < rows[i].bindCount; ++k) counts.push_back(item);
  }
  BindingLines(runBinding, run, &bindings);
  BindingLines("ALL", counts, &bindings);

  *out =
      "// Written by fyl dump --format fyl: loads to the same table without a filter\n"
      "// list of its own.\n";
  for (const std::vector<std::string>& rowLines : lines) {
    for (const std::string& line : rowLines) *out += line + "\n";
  }
  *out += "[BINDINGS]\n" + bindings;
  return true;
}

}  // namespace fyl_tool
