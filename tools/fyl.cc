// fyl: the command-line tool for people who write definition files.
//
//   fyl lookup [--filter LIST] [--explain] FILE KEY...
//   fyl dump [--filter LIST] [--format tsv|json] FILE
//   fyl check [--filter LIST] [--format text|json] [--werror] FILE
//   fyl fmt [--check] [--write] [--diff] [--gap N] FILE...
//   fyl lsp [--filter LIST]
//
// The usage text in command_line.cc tells the rest.

#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "commands.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return true;
  }
  return argc == 2 && std::strcmp(argv[1], "help") == 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The same bytes on every platform: lines end in a line feed alone.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (argc < 2) return fyl_tool::UsageError("a command is needed");
  if (AsksForHelp(argc, argv)) {
    std::fputs(fyl_tool::kUsage, stdout);
    return 0;
  }
  std::string command = argv[1];
  if (command == "lookup") return fyl_tool::LookupCommand(argc - 2, argv + 2);
  if (command == "dump") return fyl_tool::DumpCommand(argc - 2, argv + 2);
  if (command == "check") return fyl_tool::CheckCommand(argc - 2, argv + 2);
  if (command == "fmt") return fyl_tool::FmtCommand(argc - 2, argv + 2);
  if (command == "lsp") return fyl_tool::LspCommand(argc - 2, argv + 2);
  return fyl_tool::UsageError("unknown command '" + command + "'");
}
