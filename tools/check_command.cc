// fyl check: loads the file as the library does and reports what the reader
// met that the writer most likely did not mean.

#include <string>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "loaded_table.h"

namespace fyl_tool {
namespace {

struct CheckOptions {
  std::string filter = "[ALL]";
  bool filterGiven = false;
  std::string format = "text";
  bool werror = false;
  std::string path;
};

int Run(const CheckOptions& options) {
  DiagnosticsObserver observer;
  LoadedTable table;
  int result = table.Load(options.filter.c_str(), options.path.c_str(), &observer);
  std::vector<Diagnostic> diagnostics = observer.Diagnostics();
  bool errors = false, warnings = false;
  for (const Diagnostic& d : diagnostics) {
    (d.severity == Severity::kError ? errors : warnings) = true;
  }
  if (result != 1 && !errors) {  // a failure the reader told nothing about
    diagnostics.push_back(Diagnostic{Place{options.path, 0}, Severity::kError,
                                     "load-failed", "the load fails"});
    errors = true;
  }
  PrintDiagnostics(diagnostics, options.format == "json");
  if (errors || (warnings && options.werror)) return 2;
  return warnings ? 1 : 0;
}

}  // namespace

Command AddCheckCommand(CLI::App* tool) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* app =
      tool->add_subcommand("check", "reports what the file most likely does not mean");
  AddFilterOption(app, &options->filter, &options->filterGiven);
  app->add_option("--format", options->format, "text (default) or json")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json"}));
  app->add_flag("--werror", options->werror, "treat warnings as errors (exit status 2)");
  app->add_option("FILE", options->path, "the definition file")
      ->type_name("")
      ->required();
  return Command{app, [options] { return Run(*options); }};
}

}  // namespace fyl_tool
