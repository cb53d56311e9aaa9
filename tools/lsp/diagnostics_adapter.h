// What `fyl check` reports about one file, in the terms the server
// publishes. The server meets the check here and nowhere else.

#ifndef FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_
#define FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_

#include <string>
#include <vector>

#include "analysis/check.h"

namespace fyl_lsp {

// A place in a file, named as the reader opened it.
struct CheckPlace {
  std::string file;
  int line = 0;        // 1-based; 0 for the file as a whole
  int column = -1;     // 0-based byte offsets in the line, the end one past
  int endColumn = -1;  // the last byte; -1 when the whole line is meant
};

struct CheckNote {
  CheckPlace place;
  std::string message;
};

enum class CheckSeverity { kError, kWarning, kNote };

struct CheckFinding {
  CheckPlace place;
  CheckSeverity severity = CheckSeverity::kWarning;
  std::string kind;  // the stable name: "token-cut", "include-not-found"...
  std::string message;
  std::vector<CheckNote> notes;  // related places, with what they say
  // For a finding in an included file: the include line of the loaded file
  // that read it.
  std::vector<CheckPlace> includedFrom;
};

// Loads the file at `path` with the filter list `filter` as the library
// does, and returns every finding of `fyl check` in the order it prints
// them, at the levels it gives them without options (the file's own
// `// fyl-check:` switches count). A filter list other than "[ALL]" is
// checked as one given on the command line. `load` says what else the one
// load feeds (the document model, its table, the bytes of the files read,
// by the paths the findings give them).
std::vector<CheckFinding> CheckFile(const std::string& path, const std::string& filter,
                                    const fyl_tool::CheckLoad& load);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_
