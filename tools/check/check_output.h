// How `fyl check` writes its diagnostics: as compilers print them, as JSON,
// and as SARIF 2.1.0 for code-scanning systems.

#ifndef FYL_TOOLS_CHECK_CHECK_OUTPUT_H_
#define FYL_TOOLS_CHECK_CHECK_OUTPUT_H_

#include <string>
#include <vector>

#include "analysis/check.h"

namespace fyl_tool {

// "FILE:LINE:COL: warning: message [kind]", the line with a caret under the
// place, the notes, and a closing count ("2 warnings, 1 error in 2 files")
// when there is anything to count. `color` adds terminal colours.
std::string TextReport(const std::vector<Diagnostic>& diagnostics, bool color);

// One array of {"file", "line", "column", "endColumn", "severity", "kind",
// "message", "notes", "includedFrom"} objects.
std::string JsonReport(const std::vector<Diagnostic>& diagnostics);

// One SARIF run: the tool with its rules (every kind), and a result for each
// diagnostic.
std::string SarifReport(const std::vector<Diagnostic>& diagnostics);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_CHECK_CHECK_OUTPUT_H_
