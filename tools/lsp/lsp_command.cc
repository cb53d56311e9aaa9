// fyl lsp: the language server, on standard input and output.

#include <cstdio>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "lsp/server.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace fyl_tool {

int LspCommand(int argc, char** argv) {
  Arguments arguments;
  std::string problem;
  // --stdio is what some clients add to name the transport: the only one.
  if (!ParseArguments(argc, argv, {{"filter", true, {}}, {"stdio", false, {}}},
                      &arguments, &problem)) {
    return UsageError(problem);
  }
  if (!arguments.operands.empty()) return UsageError("lsp takes no FILE");
#if defined(_WIN32)
  // Content-Length counts bytes: no newline translation on the way in.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  fyl_lsp::Server server(stdin, stdout, arguments.Get("filter", "[ALL]"));
  return server.Run();
}

}  // namespace fyl_tool
