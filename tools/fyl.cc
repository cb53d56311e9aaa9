// fyl: the command-line tool for people who write definition files.
//
//   fyl lookup [--filter LIST] [--explain] [--format text|json] FILE KEY...
//   fyl dump [--filter LIST] [--origin] [--format tsv|json|fyl] FILE
//   fyl check [OPTIONS] FILE...
//   fyl fmt [--check] [--write] [--diff] [--gap N] FILE...
//   fyl lsp [--filter LIST]
//
// `fyl --help` and `fyl COMMAND --help` tell the rest.

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "reader/file_read.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Every command of the tool: a new one adds its line here.
using AddCommand = fyl_tool::Command (*)(CLI::App* tool);
const AddCommand kCommands[] = {
    fyl_tool::AddLookupCommand, fyl_tool::AddDumpCommand, fyl_tool::AddCheckCommand,
    fyl_tool::AddFmtCommand,    fyl_tool::AddLspCommand,
};

// Tests lower the bound on what is read of a file (src/reader/file_read.h)
// to reach it without gigabytes: FYL_TEST_FILE_SIZE_LIMIT, in bytes. It can
// only lower the bound; any other value is passed over.
void LowerFileSizeLimitForTests() {
  const char* value = std::getenv("FYL_TEST_FILE_SIZE_LIMIT");
  if (value == nullptr || *value < '0' || *value > '9') return;
  char* end = nullptr;
  const unsigned long long limit = std::strtoull(value, &end, 10);
  if (*end == '\0' && limit > 0 && limit < fyl::kFileSizeLimit) {
    fyl::SetFileSizeLimitForTesting(limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  LowerFileSizeLimitForTests();
#if defined(_WIN32)
  // The same bytes on every platform: lines end in a line feed alone.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  CLI::App tool{
      "Loads a definition file, with the files it includes, as the library does, and\n"
      "answers lookups, shows the table, or checks the file for what its writer most\n"
      "likely did not mean; sets its lines in columns without changing that load;\n"
      "and serves all of this to editors as a language server.",
      "fyl"};
  tool.set_version_flag("--version", "fyl " FYL_VERSION, "print the library's version");
  tool.require_subcommand(1);
  // The same options on every platform: on Windows too, "/x" is a path (as
  // Wine hands on POSIX paths), never an option.
  tool.allow_windows_style_options(false);
  // "--werror=yes" and an option given twice are mistakes worth a word.
  tool.option_defaults()->disable_flag_override()->multi_option_policy(
      CLI::MultiOptionPolicy::Throw);
  tool.footer(
      "Exit status: 0 when all is well, 1 for a key not defined (lookup), for\n"
      "warnings (check) or for a file that would change (fmt --check), 2 for\n"
      "errors, a failed load, a file that cannot be read or a wrong call.\n");
  std::vector<fyl_tool::Command> commands;
  for (AddCommand add : kCommands) commands.push_back(add(&tool));
  if (argc < 2) return fyl_tool::UsageError(tool, "a command is needed");
  std::string first = argv[1];
  if (first.empty() || first[0] != '-') {
    bool known = false;
    for (const fyl_tool::Command& command : commands)
      known = known || command.app->get_name() == first;
    if (!known) return fyl_tool::UsageError(tool, "unknown command '" + first + "'");
  }
  try {
    tool.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help for the command the call names, or for the tool.
    const CLI::App* asked = &tool;
    for (const fyl_tool::Command& command : commands) {
      if (command.app->parsed()) asked = command.app;
    }
    std::string help =
        asked == &tool ? tool.help() : asked->help(fyl_tool::CommandName(tool));
    std::fputs(help.c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return 0;
  } catch (const CLI::ParseError& error) {
    const CLI::App* failed = &tool;
    for (const fyl_tool::Command& command : commands) {
      if (command.app->parsed()) failed = command.app;
    }
    return fyl_tool::UsageError(*failed, error.what());
  }
  for (const fyl_tool::Command& command : commands) {
    if (!command.app->parsed()) continue;
    try {
      return command.run();
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "fyl: there is too little memory to go on\n");
      return 2;
    }
  }
  return fyl_tool::UsageError(tool, "a command is needed");
}
