// A finding's repair (Fix, check.h): made where the finding is, applied by
// `fyl check --fix` to the bytes the load read, and shown by the outputs.

#ifndef FYL_TOOLS_ANALYSIS_FIXES_H_
#define FYL_TOOLS_ANALYSIS_FIXES_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/source_file.h"

namespace fyl_tool {

// The fix that puts `text` in place of the bytes `where` covers (its line,
// from column to endColumn).
Fix ReplaceFix(const Location& where, std::string text, std::string description);

// Where an edit's range stands in `source`: bytes [*start, *end) of it.
// False when the range is not in the file (a line past its end, a column
// past its line's end and its line end, an end before the start).
bool EditBytes(const SourceFile& source, const Edit& edit, size_t* start, size_t* end);

// What applying the findings' fixes makes of the files they edit.
struct FixedFile {
  std::string file;    // as Edit::file names it
  std::string before;  // the bytes the load read
  std::string after;
  int fixes = 0;  // the findings whose fix it took
};
struct AppliedFixes {
  std::vector<FixedFile> files;  // in the order their first fix came
  int applied = 0;               // findings fixed
  // Findings whose fix was left: one of its edits overlaps an edit taken
  // before it (a next run takes it, on the fixed text), or stands outside
  // its file's bytes, or in a file the load did not keep.
  int overlapping = 0;
  int misplaced = 0;
};

// Applies the fixes of `diagnostics` in their order to the files' bytes in
// `sources` (by the names the findings give them). A fix is taken whole or
// not at all: the first of two that overlap is taken, the other left. Two
// insertions at the same place overlap; an insertion at an end of a
// replaced range does not.
AppliedFixes ApplyFixes(const std::vector<Diagnostic>& diagnostics,
                        const std::map<std::string, SourceFile>& sources);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_FIXES_H_
