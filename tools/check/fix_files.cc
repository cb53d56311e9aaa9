#include "check/fix_files.h"

#include <cstdio>

#include "analysis/fixes.h"
#include "fmt/rewrite_file.h"
#include "fmt/unified_diff.h"

namespace fyl_tool {
namespace {

std::string Findings(int count) {
  return std::to_string(count) + (count == 1 ? " finding" : " findings");
}

}  // namespace

void FixFiles(const std::vector<Diagnostic>& found,
              const std::map<std::string, SourceFile>& sources, bool diff,
              std::string* diffs, FixCounts* counts) {
  AppliedFixes applied = ApplyFixes(found, sources);
  counts->overlapping += applied.overlapping;
  counts->misplaced += applied.misplaced;
  for (const FixedFile& file : applied.files) {
    if (file.after == file.before) continue;
    if (diff) {
      *diffs += fyl_fmt::UnifiedDiff(file.file, file.before, file.after);
      counts->fixed += file.fixes;
      ++counts->files;
      continue;
    }
    // The rewrite opens the file that the load opened for the same name.
    std::string problem = "standard input cannot be rewritten";
    fyl_fmt::RewriteTarget target;
    if (file.file == "<stdin>" ||
        !fyl_fmt::FindRewriteTarget(file.file, &target, &problem) ||
        !fyl_fmt::RewriteFile(target, file.before, file.after, &problem)) {
      std::fprintf(stderr, "fyl: %s: cannot be fixed: %s\n", file.file.c_str(),
                   problem.c_str());
      counts->failed = true;
      continue;
    }
    counts->fixed += file.fixes;
    ++counts->files;
    std::fprintf(stderr, "fixed %s in %s\n", Findings(file.fixes).c_str(),
                 file.file.c_str());
  }
}

}  // namespace fyl_tool
