// The tools' one vocabulary for where something stands and how much it
// matters: check's reports, SARIF, the lookup's explanations and the
// language server all speak it, and adapt it only at their edges (SARIF's
// regions, LSP's zero-based UTF-16 ranges).

#ifndef FYL_TOOLS_ANALYSIS_LOCATION_H_
#define FYL_TOOLS_ANALYSIS_LOCATION_H_

#include <string>

namespace fyl_tool {

enum class Severity { kNote, kWarning, kError };

const char* SeverityName(Severity severity);  // "note", "warning", "error"

// A place in a file. Lines count from 1, 0 for the file as a whole (or a
// place not known); columns count bytes from 1, 0 when not known (a place
// that names only its line), and endColumn is one past the last byte of the
// range.
struct Location {
  std::string file;  // as the reader opened it, or as the caller named it
  int line = 0;
  int column = 0;
  int endColumn = 0;

  bool known() const { return line != 0; }
};

std::string ToString(const Location& location);  // "file:line"

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_LOCATION_H_
