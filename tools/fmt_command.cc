// fyl fmt: its command line. What it does with the files is fmt/run.h; how
// a rewrite is kept from changing what a load makes of a file,
// fmt/formatter.h.

#include <stdlib.h>

#include <string>

#include "command_line.h"
#include "commands.h"
#include "fmt/run.h"

namespace fyl_tool {

int FmtCommand(int argc, char** argv) {
  Arguments arguments;
  std::string problem;
  if (!ParseArguments(argc, argv,
                      {{"check", false, {}},
                       {"write", false, {}},
                       {"diff", false, {}},
                       {"gap", true, {}}},
                      &arguments, &problem)) {
    return UsageError(problem);
  }
  if (arguments.operands.empty()) return UsageError("fmt needs at least one FILE");
  fyl_fmt::RunOptions options;
  const std::string gap = arguments.Get("gap", "1");
  char* end = nullptr;
  const long gapValue = strtol(gap.c_str(), &end, 10);
  if (gap.empty() || *end != '\0' || gapValue < 1 || gapValue > 100) {
    return UsageError("the gap '" + gap + "' is not a number from 1 to 100");
  }
  options.format.gap = (int)gapValue;
  options.check = arguments.Has("check");
  options.write = arguments.Has("write");
  options.diff = arguments.Has("diff");
  if (options.write) {
    for (const std::string& path : arguments.operands) {
      if (path == "-") return UsageError("--write cannot rewrite standard input");
    }
  }
  return fyl_fmt::Run(options, arguments.operands);
}

}  // namespace fyl_tool
