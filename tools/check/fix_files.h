// `fyl check --fix`: the fixes of one check's findings applied to the files
// they edit (analysis/fixes.h), each file rewritten through the same safe
// write as `fyl fmt --write` (fmt/rewrite_file.h), or shown as a unified
// diff (fmt/unified_diff.h) with --diff.
//
// Each file is fixed from the bytes the check's load read, so an included
// file is fixed as the load read it, and a file a load read twice once.

#ifndef FYL_TOOLS_CHECK_FIX_FILES_H_
#define FYL_TOOLS_CHECK_FIX_FILES_H_

#include <map>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/source_file.h"

namespace fyl_tool {

struct FixCounts {
  int fixed = 0;        // findings whose fix was applied (or, with --diff, would be)
  int files = 0;        // files changed (or that would be)
  int overlapping = 0;  // fixes left for a next run: they overlap one taken
  int misplaced = 0;    // fixes whose edits stand outside their file's bytes
  bool failed = false;  // a file could not be rewritten
};

// Applies the fixes of `found` to the files of `sources` that they edit and
// adds up what it did in `counts`. With `diff`, appends each file's diff to
// `*diffs` and writes nothing; else rewrites each changed file and says so
// on standard error ("fixed 2 findings in plant.fyl"), or why it could not.
// Standard input ("<stdin>") is never rewritten.
void FixFiles(const std::vector<Diagnostic>& found,
              const std::map<std::string, SourceFile>& sources, bool diff,
              std::string* diffs, FixCounts* counts);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_CHECK_FIX_FILES_H_
