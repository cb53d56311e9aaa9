// fyl lsp: the language server, on standard input and output.

#include <cstdio>
#include <memory>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "lsp/server.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace fyl_tool {
namespace {

struct LspOptions {
  std::string filter = "[ALL]";
  bool filterGiven = false;
  bool stdio = false;
};

int Run(const LspOptions& options) {
#if defined(_WIN32)
  // Content-Length counts bytes: no newline translation on the way in.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  fyl_lsp::Server server(stdin, stdout, options.filter);
  return server.Run();
}

}  // namespace

Command AddLspCommand(CLI::App* tool) {
  auto options = std::make_shared<LspOptions>();
  CLI::App* app = tool->add_subcommand(
      "lsp",
      "serves the Language Server Protocol on standard input and output for "
      "editors: the findings of check as you type, hover, go to definition, "
      "symbols, formatting by fmt (docs/editors.md)");
  AddFilterOption(app, &options->filter, &options->filterGiven);
  // What some clients add to name the transport: the only one there is.
  app->add_flag("--stdio", options->stdio,
                "talk over standard input and output (the default, and the only way)");
  return Command{app, [options] { return Run(*options); }};
}

}  // namespace fyl_tool
