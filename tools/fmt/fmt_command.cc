// fyl fmt: its command line. What it does with the files is fmt/run.h; how
// a rewrite is kept from changing what a load makes of a file,
// fmt/formatter.h.

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "fmt/run.h"

namespace fyl_tool {
namespace {

struct FmtOptions {
  fyl_fmt::RunOptions run;
  std::string gap = "1";
  std::vector<std::string> paths;
};

int Run(const CLI::App& app, FmtOptions options) {
  if (options.paths.empty()) return UsageError(app, "FILE is required");
  char* end = nullptr;
  const long gap = strtol(options.gap.c_str(), &end, 10);
  if (options.gap.empty() || *end != '\0' || gap < 1 || gap > 100) {
    return UsageError(app, "--gap: '" + options.gap + "' is not a number from 1 to 100");
  }
  options.run.format.gap = (int)gap;
  if (options.run.write) {
    for (const std::string& path : options.paths) {
      if (path == "-") return UsageError(app, "--write cannot rewrite standard input");
    }
  }
  return fyl_fmt::Run(options.run, options.paths);
}

}  // namespace

Command AddFmtCommand(CLI::App* tool) {
  auto options = std::make_shared<FmtOptions>();
  CLI::App* app = tool->add_subcommand(
      "fmt",
      "sets each block of definition lines in columns and binding items apart by "
      "', ', never changing what a load makes of a file; prints the result unless "
      "--check, --diff or --write says otherwise");
  app->add_flag("--check", options->run.check,
                "name the files that would change (exit status 1) and say why a line "
                "is left as it is");
  app->add_flag("--write", options->run.write,
                "rewrite each file that changes, through a new file and a rename");
  app->add_flag("--diff", options->run.diff, "show the changes as a unified diff");
  app->add_option("--gap", options->gap,
                  "the fewest blanks between two columns, 1 to 100 (default 1)")
      ->type_name("N");
  app->add_option("FILE", options->paths,
                  "definition files; '-' for standard input, printed formatted")
      ->type_name("");
  return Command{app, [app, options] { return Run(*app, *options); }};
}

}  // namespace fyl_tool
