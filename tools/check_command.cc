// fyl check: loads the file as the library does and reports what the reader
// met that the writer most likely did not mean.

#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "diagnostics.h"
#include "loaded_table.h"

namespace fyl_tool {

int CheckCommand(int argc, char** argv) {
  Arguments arguments;
  std::string problem;
  if (!ParseArguments(argc, argv,
                      {{"filter", true, {}},
                       {"format", true, {"text", "json"}},
                       {"werror", false, {}}},
                      &arguments, &problem)) {
    return UsageError(problem);
  }
  if (arguments.operands.size() != 1) return UsageError("check needs exactly one FILE");
  const std::string& path = arguments.operands[0];

  DiagnosticsObserver observer;
  LoadedTable table;
  int result =
      table.Load(arguments.Get("filter", "[ALL]").c_str(), path.c_str(), &observer);
  std::vector<Diagnostic> diagnostics = observer.Diagnostics();
  bool errors = false, warnings = false;
  for (const Diagnostic& d : diagnostics) {
    (d.severity == Severity::kError ? errors : warnings) = true;
  }
  if (result != 1 && !errors) {  // a failure the reader told nothing about
    diagnostics.push_back(
        Diagnostic{Place{path, 0}, Severity::kError, "load-failed", "the load fails"});
    errors = true;
  }
  PrintDiagnostics(diagnostics, arguments.Get("format", "text") == "json");
  if (errors || (warnings && arguments.Has("werror"))) return 2;
  return warnings ? 1 : 0;
}

}  // namespace fyl_tool
