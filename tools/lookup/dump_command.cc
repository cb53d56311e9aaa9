// fyl dump: every row of the table after the load, in insertion order; with
// --origin where each came from; as --format fyl a definition file that
// loads to the same table.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/json_text.h"
#include "analysis/load_failure.h"
#include "analysis/loaded_table.h"
#include "analysis/read_recorder.h"
#include "analysis/text_escape.h"
#include "commands.h"
#include "lookup/definition_writer.h"

namespace fyl_tool {
namespace {

struct DumpOptions {
  std::string filter = "[ALL]";
  bool filterGiven = false;
  bool origin = false;
  std::string format = "tsv";
  std::string path;
};

const char* const kColumnNames[11] = {
    "name",      "variant",   "valueType", "valueClass", "length", "precision",
    "bindCount", "falseFlag", "text1",     "text2",      "text3",
};

std::vector<std::string> Texts(const fyl::DefinitionRow& row) {
  return {Column(row.name),       Column(row.variant), Column(row.valueType),
          Column(row.valueClass), Column(row.text1),   Column(row.text2),
          Column(row.text3)};
}

std::string UseText(const BindingUse& use) {
  return ToString(use.place) + " " + use.binding;
}

void PrintTsv(const std::vector<fyl::DefinitionRow>& rows, const ReadRecorder* origin) {
  std::string out;
  for (int i = 0; i < 11; ++i) out += std::string(i ? "\t" : "") + kColumnNames[i];
  out += origin != nullptr ? "\tdefinedAt\tmadeBy\tcountedBy\n" : "\n";
  for (const fyl::DefinitionRow& row : rows) {
    std::vector<std::string> t = Texts(row);
    std::vector<std::string> columns = {
        EscapeField(t[0]),
        EscapeField(t[1]),
        EscapeField(t[2]),
        EscapeField(t[3]),
        std::to_string(row.length),
        std::to_string(row.precision),
        std::to_string(row.bindCount),
        std::to_string(row.falseFlag),
        EscapeField(t[4]),
        EscapeField(t[5]),
        EscapeField(t[6]),
    };
    if (origin != nullptr) {
      RowHistory history = origin->HistoryOf(FullName(row));
      columns.push_back(history.defined.known() ? EscapeField(ToString(history.defined))
                                                : "");
      columns.push_back(
          history.madeBy.place.known() ? EscapeField(UseText(history.madeBy)) : "");
      std::string counted;
      for (const BindingUse& use : history.countedBy) {
        counted += (counted.empty() ? "" : ", ") + UseText(use);
      }
      columns.push_back(EscapeField(counted));
    }
    for (size_t i = 0; i < columns.size(); ++i) out += (i ? "\t" : "") + columns[i];
    out += "\n";
  }
  std::fputs(out.c_str(), stdout);
}

Json UseJson(const BindingUse& use) {
  return Json{{"file", JsonText(use.place.file)},
              {"line", use.place.line},
              {"binding", JsonText(use.binding)}};
}

void PrintJson(const std::vector<fyl::DefinitionRow>& rows, const ReadRecorder* origin) {
  Json array = Json::array();
  for (const fyl::DefinitionRow& row : rows) {
    std::vector<std::string> t = Texts(row);
    Json item = {{"name", JsonText(t[0])},      {"variant", JsonText(t[1])},
                 {"valueType", JsonText(t[2])}, {"valueClass", JsonText(t[3])},
                 {"length", row.length},        {"precision", row.precision},
                 {"bindCount", row.bindCount},  {"falseFlag", row.falseFlag},
                 {"text1", JsonText(t[4])},     {"text2", JsonText(t[5])},
                 {"text3", JsonText(t[6])}};
    if (origin != nullptr) {
      RowHistory history = origin->HistoryOf(FullName(row));
      Json counted = Json::array();
      for (const BindingUse& use : history.countedBy) counted.push_back(UseJson(use));
      item["definedAt"] = history.defined.known()
                              ? Json{{"file", JsonText(history.defined.file)},
                                     {"line", history.defined.line}}
                              : Json(nullptr);
      item["madeBy"] =
          history.madeBy.place.known() ? UseJson(history.madeBy) : Json(nullptr);
      item["countedBy"] = counted;
    }
    array.push_back(item);
  }
  std::fputs(JsonLines(array).c_str(), stdout);
}

bool SameRows(const std::vector<fyl::DefinitionRow>& a,
              const std::vector<fyl::DefinitionRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Texts(a[i]) != Texts(b[i]) || a[i].length != b[i].length ||
        a[i].precision != b[i].precision || a[i].bindCount != b[i].bindCount ||
        a[i].falseFlag != b[i].falseFlag) {
      return false;
    }
  }
  return true;
}

// Opens nothing: the file written for a table includes nothing.
class NoIncludes : public fyl::IncludeOpener {
 public:
  bool Held(const char*, fyl::HeldText*) override { return false; }
  bool OpensFiles() const override { return false; }
};

// Writes the definition file, after reading it back from memory into a table
// of its own to prove that it makes the same rows.
int PrintDefinitionFile(const std::vector<fyl::DefinitionRow>& rows) {
  std::string text, problem;
  if (!WriteDefinitionFile(rows, &text, &problem)) {
    std::fprintf(stderr, "fyl: cannot write the table as a definition file: %s\n",
                 problem.c_str());
    return 2;
  }
  NoIncludes noIncludes;
  LoadedTable again;
  if (again.LoadText("[ALL]", "table.fyl", text, &noIncludes, {}) != 1 ||
      !SameRows(again.Rows(), rows)) {
    std::fprintf(stderr,
                 "fyl: the definition file written for this table does not load to "
                 "the same table\n");
    return 2;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int Run(const DumpOptions& options) {
  ReadRecorder recorder;
  LoadFailure failure;
  LoadedTable table;
  int result = table.Load(options.filter.c_str(), options.path.c_str(),
                          {options.origin ? &recorder : nullptr, &failure});
  // A failed load can leave rows (those of the files included before the
  // failure), as it leaves them in a host's object: they are shown too.
  std::vector<fyl::DefinitionRow> rows = table.Rows();
  const ReadRecorder* origin = options.origin ? &recorder : nullptr;
  int status = 0;
  if (options.format == "json") {
    PrintJson(rows, origin);
  } else if (options.format == "fyl") {
    status = PrintDefinitionFile(rows);
  } else {
    PrintTsv(rows, origin);
  }
  if (result != 1) {
    ReportFailedLoad(options.path, failure);
    return 2;
  }
  return status;
}

}  // namespace

Command AddDumpCommand(CLI::App* tool) {
  auto options = std::make_shared<DumpOptions>();
  CLI::App* app = tool->add_subcommand(
      "dump",
      "prints every row of the table in insertion order, all eleven columns "
      "(tab-separated with a header line, JSON, or a definition file that loads to "
      "the same table)");
  AddFilterOption(app, &options->filter, &options->filterGiven);
  app->add_flag("--origin", options->origin,
                "tsv, json: add for each row the definition line that wrote it last and "
                "the binding lines that made and counted it");
  app->add_option("--format", options->format, "tsv (default), json or fyl")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"tsv", "json", "fyl"}));
  app->add_option("FILE", options->path, "the definition file")
      ->type_name("")
      ->required();
  return Command{
      app, [options] { return RunOnFile(options->path, [&] { return Run(*options); }); }};
}

}  // namespace fyl_tool
