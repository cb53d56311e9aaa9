// The tool's commands. Each adds its subcommand to the tool's command line
// and returns it with what runs it; fyl.cc lists them in one table.

#ifndef FYL_TOOLS_COMMANDS_H_
#define FYL_TOOLS_COMMANDS_H_

#include "command_line.h"

namespace fyl_tool {

Command AddLookupCommand(CLI::App* tool);
Command AddDumpCommand(CLI::App* tool);
Command AddCheckCommand(CLI::App* tool);
Command AddFmtCommand(CLI::App* tool);
Command AddLspCommand(CLI::App* tool);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_COMMANDS_H_
