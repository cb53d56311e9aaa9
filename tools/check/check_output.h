// How `fyl check` writes its diagnostics: as compilers print them, as JSON,
// and as SARIF 2.1.0 for code-scanning systems.

#ifndef FYL_TOOLS_CHECK_CHECK_OUTPUT_H_
#define FYL_TOOLS_CHECK_CHECK_OUTPUT_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/check.h"
#include "analysis/source_file.h"

namespace fyl_tool {

// "FILE:LINE:COL: warning: message [kind]", the line with a caret under the
// place, a fix's text under where it goes and "= fix: what it does", the
// notes, and a closing count ("2 warnings, 1 error in 2 files; 1 fixable
// with 'fyl check --fix'") when there is anything to count. `color` adds terminal
// colours.
std::string TextReport(const std::vector<Diagnostic>& diagnostics, bool color);

// One array of {"file", "line", "column", "endColumn", "severity", "kind",
// "message", "notes", "includedFrom"} objects, and "fix" {"description",
// "edits"} where a finding has one.
std::string JsonReport(const std::vector<Diagnostic>& diagnostics);

// The lines that fixes edit, by file and line number, as the load read
// them: SARIF counts a fix's columns in code points on its lines.
using EditedLines = std::map<std::pair<std::string, int>, std::string>;
void KeepEditedLines(const std::vector<Diagnostic>& diagnostics,
                     const std::map<std::string, SourceFile>& sources,
                     EditedLines* lines);

// One SARIF run: the tool with its rules (every kind), and a result for each
// diagnostic, with its fix as the result's one entry of "fixes".
std::string SarifReport(const std::vector<Diagnostic>& diagnostics,
                        const EditedLines& lines = {});

}  // namespace fyl_tool

#endif  // FYL_TOOLS_CHECK_CHECK_OUTPUT_H_
