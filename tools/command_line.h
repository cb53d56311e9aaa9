// The tool's command line, parsed with CLI11: what every command shares.

#ifndef FYL_TOOLS_COMMAND_LINE_H_
#define FYL_TOOLS_COMMAND_LINE_H_

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace fyl_tool {

// A subcommand: its part of the command line, and what runs once the line
// is parsed (the options are bound to state the run reads). Returns the exit
// status.
struct Command {
  CLI::App* app;
  std::function<int()> run;
};

// A wrong call, found after the parse: prints "fyl: PROBLEM" and one line
// pointing at the command's help on stderr; returns 2.
int UsageError(const CLI::App& app, const std::string& problem);

// --filter LIST, which every loading command takes; `given` tells whether
// the call named one.
void AddFilterOption(CLI::App* app, std::string* filter, bool* given);

// "fyl check", "fyl": how a help line names the command.
std::string CommandName(const CLI::App& app);

// Runs `run`, a command's work on the file at `path`; when memory runs out
// on the way, prints "fyl: PATH: there is too little memory to load it" on
// stderr and returns 2.
int RunOnFile(const std::string& path, const std::function<int()>& run);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_COMMAND_LINE_H_
