#include "check/fix_files.h"

#include <cstdio>

#include "analysis/fixes.h"
#include "analysis/opened_path.h"
#include "fmt/rewrite_file.h"
#include "fmt/unified_diff.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fyl_tool {
namespace {

std::string Findings(int count) {
  return std::to_string(count) + (count == 1 ? " finding" : " findings");
}

// The path the rewrite is to open for a file that the load opened at `path`:
// the same file, in the reading the load found it in. On Windows the
// rewrite opens narrow paths, in the ANSI code page: a name the load found
// in its UTF-8 reading is given in that code page, and false when it has no
// form there.
bool RewritePath(const std::string& path, std::string* rewrite) {
#if defined(_WIN32)
  const std::wstring wide = AsOpened(path).wstring();
  BOOL lossy = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                          static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return false;
  rewrite->assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                      static_cast<int>(wide.size()), &(*rewrite)[0], size, nullptr,
                      nullptr);
  return true;
#else
  *rewrite = path;
  return true;
#endif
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
    std::string problem = "standard input cannot be rewritten", path;
    if (file.file != "<stdin>" && !RewritePath(file.file, &path)) {
      problem = "its name has no form in the ANSI code page, which the rewrite opens";
    }
    fyl_fmt::RewriteTarget target;
    if (file.file == "<stdin>" || path.empty() ||
        !fyl_fmt::FindRewriteTarget(path, &target, &problem) ||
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
