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

// Filled in when the arguments are parsed and read when the command runs; a default here is what
// the server gets when its option is absent.
struct LspOptions {
  std::string filter = "[ALL]";
  bool filterGiven = false;
  std::string config;
  bool noConfig = false;
  bool stdio = false;
};

int Run(const LspOptions& options) {
#if defined(_WIN32)
  // Content-Length counts bytes: no newline translation on the way in.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  fyl_lsp::Server server(stdin, stdout, options.filter, options.filterGiven);
  // This has to precede Run, whose analyses read these settings. With neither option given, the
  // call passes true and an empty path, which leaves each document to find its own fyl.toml.
  server.SetProjectConfig(!options.noConfig, options.config);
  return server.Run();
}

}  // namespace

Command AddLspCommand(CLI::App* tool) {
  // Shared because the parser writes through these pointers after this function has returned; the
  // callback's copy keeps the struct alive for as long as the command can run.
  auto options = std::make_shared<LspOptions>();
  CLI::App* app = tool->add_subcommand(
      "lsp",
      "serves the Language Server Protocol on standard input and output for "
      "editors: the findings of check as you type, hover, go to definition, "
      "symbols, formatting by fmt (docs/editors.md)");
  AddFilterOption(app, &options->filter, &options->filterGiven);
  app->add_option("--config", options->config,
                  "the project file of every document, in place of the fyl.toml found "
                  "by walking up from each")
      ->type_name("FILE");
  app->add_flag("--no-config", options->noConfig, "read no project file (fyl.toml)");
  // What some clients add to name the transport: the only one there is.
  app->add_flag("--stdio", options->stdio,
                "talk over standard input and output (the default, and the only way)");
  return Command{app, [app, options] {
                   // An empty --config counts as not given, so only a named file clashes with
                   // --no-config.
                   if (options->noConfig && !options->config.empty()) {
                     return UsageError(*app,
                                       "--config and --no-config do not go together");
                   }
                   return Run(*options);
                 }};
}

}  // namespace fyl_tool
