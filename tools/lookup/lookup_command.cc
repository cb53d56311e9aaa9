// fyl lookup: answers keys as the library's interface does (the same load
// and lookup, DefinitionTable's); with --explain, showing every name the
// lookup tries and where its answer was defined. The load is listened to
// either way, so that a failed one says why without the file being read
// again.

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/json_text.h"
#include "analysis/load_failure.h"
#include "analysis/loaded_table.h"
#include "analysis/read_recorder.h"
#include "analysis/text_escape.h"
#include "commands.h"
#include "lookup/lookup_answer.h"

namespace fyl_tool {
namespace {

struct LookupOptions {
  std::string filter = "[ALL]";
  bool filterGiven = false;
  bool explain = false;
  std::string format = "text";
  std::string path;
  std::vector<std::string> keys;
};

void PrintText(const std::vector<Answer>& answers) {
  std::string out;
  for (const Answer& answer : answers) {
    out += AnswerText(answer) + "\n";
    for (const Answer::Try& tried : answer.tries) out += TriedText(tried) + "\n";
  }
  std::fputs(out.c_str(), stdout);
}

Json PlaceJson(const Location& place) {
  if (!place.known()) return nullptr;
  return Json{{"file", JsonText(place.file)}, {"line", place.line}};
}

void PrintJson(const std::vector<Answer>& answers, bool explain) {
  Json array = Json::array();
  for (const Answer& answer : answers) {
    Json item = {{"key", JsonText(answer.key)}, {"found", answer.found}};
    if (answer.found) {
      item["valueType"] = JsonText(answer.valueType);
      item["text1"] = JsonText(answer.text1);
      item["text2"] = JsonText(answer.text2);
      item["text3"] = JsonText(answer.text3);
      item["precision"] = answer.precision;
    }
    if (explain) {
      Json tries = Json::array();
      for (const Answer::Try& tried : answer.tries) {
        tries.push_back({{"name", JsonText(tried.name)},
                         {"outcome", tried.outcome},
                         {"madeBy", PlaceJson(tried.history.madeBy.place)},
                         {"definedAt", PlaceJson(tried.history.defined)}});
      }
      item["tries"] = tries;
    }
    array.push_back(item);
  }
  std::fputs(JsonLines(array).c_str(), stdout);
}

int Run(const LookupOptions& options) {
  std::vector<Answer> answers;
  const char *valueType, *text1, *text2, *text3;
  int precision;
  ReadRecorder recorder;
  LoadFailure failure;
  LoadedTable table;
  if (table.Load(options.filter.c_str(), options.path.c_str(),
                 {options.explain ? &recorder : nullptr, &failure}) != 1) {
    ReportFailedLoad(options.path, failure);
    return 2;
  }
  for (const std::string& key : options.keys) {
    Answer answer;
    if (!options.explain) {
      answer.key = key;
      if (table.Find(key.c_str(), &valueType, &text1, &text2, &text3, &precision) == 1) {
        Fill(&answer, valueType, text1, text2, text3, precision);
      }
    } else if (!Explain(table, recorder, key, &answer)) {
      std::fprintf(stderr, "fyl: the tries shown for '%s' disagree with the lookup\n",
                   EscapeField(key).c_str());
      return 2;
    }
    answers.push_back(answer);
  }
  if (options.format == "json") {
    PrintJson(answers, options.explain);
  } else {
    PrintText(answers);
  }
  for (const Answer& answer : answers) {
    if (!answer.found) return 1;
  }
  return 0;
}

}  // namespace

Command AddLookupCommand(CLI::App* tool) {
  auto options = std::make_shared<LookupOptions>();
  CLI::App* app = tool->add_subcommand(
      "lookup",
      "prints the definition of each KEY: value type, the three texts and the "
      "precision; exit status 1 when a KEY is not defined");
  AddFilterOption(app, &options->filter, &options->filterGiven);
  app->add_flag("--explain", options->explain,
                "show every name tried and its outcome, and the file and line that "
                "defined the answer");
  app->add_option("--format", options->format, "text (default) or json")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json"}));
  app->add_option("FILE", options->path, "the definition file")
      ->type_name("")
      ->required();
  app->add_option("KEY", options->keys, "the names to look up")
      ->type_name("")
      ->required();
  return Command{
      app, [options] { return RunOnFile(options->path, [&] { return Run(*options); }); }};
}

}  // namespace fyl_tool
