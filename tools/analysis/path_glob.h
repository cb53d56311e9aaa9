// The path globs of a project file's [[check.per-path]] tables, matched as
// ruff and .gitignore match theirs, over paths with '/' between folders:
//
//   *     any characters of one folder or file name, none at all included
//   ?     one character (of UTF-8 text: one whole character)
//   **    as a whole part between slashes: any number of folders, none too
//
// A glob with no '/' matches a file's name, in whichever folder it stands
// ("*.gen.fyl"); one with a '/' matches the whole path from the project
// file's folder ("legacy/**", "plants/*/old.fyl"); so does one that starts
// with "./" or "/" ("./old.fyl": only the one beside it). Letters compare as
// written, on every system.

#ifndef FYL_TOOLS_ANALYSIS_PATH_GLOB_H_
#define FYL_TOOLS_ANALYSIS_PATH_GLOB_H_

#include <string>

namespace fyl_tool {

// Whether `path` ("a/b/c.fyl", relative, '/' between its parts) matches
// `glob`.
bool GlobMatches(const std::string& glob, const std::string& path);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_PATH_GLOB_H_
