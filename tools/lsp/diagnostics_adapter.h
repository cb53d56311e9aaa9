// What `fyl check` reports about one file, in the terms the server
// publishes. The server meets the check here and nowhere else.

#ifndef FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_
#define FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_

#include <string>
#include <vector>

namespace fyl_lsp {

// A place in a file, named as the reader opened it.
struct CheckPlace {
  std::string file;
  int line = 0;        // 1-based; 0 for the file as a whole
  int column = -1;     // 0-based byte offsets in the line; -1 when the
  int endColumn = -1;  // check gives none and the whole line is meant
};

struct CheckNote {
  CheckPlace place;
  std::string message;
};

struct CheckFinding {
  CheckPlace place;
  bool error = false;  // else a warning
  std::string kind;    // the stable name: "token-cut", "include-not-found"...
  std::string message;
  std::vector<CheckNote> notes;  // related places, with what they say
};

// Loads the file at `path` with the filter list `filter` as the library
// does, and returns every finding in the order `fyl check` prints them, the
// failed load that the reader tells nothing about included.
std::vector<CheckFinding> CheckFile(const std::string& path, const std::string& filter);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_DIAGNOSTICS_ADAPTER_H_
