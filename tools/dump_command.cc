// fyl dump: every row of the table after the load, in insertion order.

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "loaded_table.h"
#include "text_escape.h"

namespace fyl_tool {
namespace {

const char* const kColumnNames[11] = {
    "name",      "variant",   "valueType", "valueClass", "length", "precision",
    "bindCount", "falseFlag", "text1",     "text2",      "text3",
};

// The eleven columns, in the order of kColumnNames; `quote` writes a text.
std::vector<std::string> Columns(const fyl::DefinitionRow& row,
                                 std::string (*quote)(const std::string&)) {
  return {
      quote(Column(row.name)),       quote(Column(row.variant)),
      quote(Column(row.valueType)),  quote(Column(row.valueClass)),
      std::to_string(row.length),    std::to_string(row.precision),
      std::to_string(row.bindCount), std::to_string(row.falseFlag),
      quote(Column(row.text1)),      quote(Column(row.text2)),
      quote(Column(row.text3)),
  };
}

void PrintTsv(const std::vector<fyl::DefinitionRow>& rows) {
  std::string out;
  for (int i = 0; i < 11; ++i) out += std::string(i ? "\t" : "") + kColumnNames[i];
  out += "\n";
  for (const fyl::DefinitionRow& row : rows) {
    std::vector<std::string> columns = Columns(row, TsvField);
    for (int i = 0; i < 11; ++i) out += (i ? "\t" : "") + columns[i];
    out += "\n";
  }
  std::fputs(out.c_str(), stdout);
}

void PrintJson(const std::vector<fyl::DefinitionRow>& rows) {
  std::string out = "[";
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> columns = Columns(rows[r], JsonString);
    out += r == 0 ? "\n  {" : ",\n  {";
    for (int i = 0; i < 11; ++i) {
      out += std::string(i ? ", " : "") + "\"" + kColumnNames[i] + "\": " + columns[i];
    }
    out += "}";
  }
  out += rows.empty() ? "]\n" : "\n]\n";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

int DumpCommand(int argc, char** argv) {
  Arguments arguments;
  std::string problem;
  if (!ParseArguments(argc, argv,
                      {{"filter", true, {}}, {"format", true, {"tsv", "json"}}},
                      &arguments, &problem)) {
    return UsageError(problem);
  }
  if (arguments.operands.size() != 1) return UsageError("dump needs exactly one FILE");
  const std::string& path = arguments.operands[0];
  LoadedTable table;
  int result =
      table.Load(arguments.Get("filter", "[ALL]").c_str(), path.c_str(), nullptr);
  // A failed load can leave rows (those of the files included before the
  // failure), as it leaves them in a host's object: they are shown too.
  std::vector<fyl::DefinitionRow> rows = table.Rows();
  if (arguments.Get("format", "tsv") == "json") {
    PrintJson(rows);
  } else {
    PrintTsv(rows);
  }
  if (result != 1) {
    ReportFailedLoad(path.c_str());
    return 2;
  }
  return 0;
}

}  // namespace fyl_tool
