// The tool's commands, each given the arguments after its name and returning
// the exit status.

#ifndef FYL_TOOLS_COMMANDS_H_
#define FYL_TOOLS_COMMANDS_H_

namespace fyl_tool {

int LookupCommand(int argc, char** argv);
int DumpCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
int FmtCommand(int argc, char** argv);
int LspCommand(int argc, char** argv);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_COMMANDS_H_
