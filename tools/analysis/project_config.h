// A project's settings for `fyl check` and the language server: the file
// fyl.toml, found by walking up from each checked file as ruff and taplo
// find theirs, or named on the command line.
//
//   [check]
//   filter = "PLANT SERVICE"        # or ["PLANT", "SERVICE"]
//   allow = ["include-shadowed"]    # kinds not reported
//   deny = ["unknown-name"]         # kinds reported as errors
//   enable = ["include-override"]   # kinds off unless asked for
//
//   [[check.per-path]]              # for the files its globs match
//   glob = "legacy/**"              # or a list; see path_glob.h
//   allow = ["flag-case"]
//
// The levels a kind gets, each over the one before: its own; the [check]
// table's; each per-path table that matches the file, in the order they
// stand; the command line's; the file's switches; the line's. The filter
// list: "[ALL]", the [check] table's, the last matching per-path table's,
// then --filter. The nearest fyl.toml wins, and the walk stops there, even
// at a file with no [check] table: such a file is how a folder keeps its
// parent's settings out.

#ifndef FYL_TOOLS_ANALYSIS_PROJECT_CONFIG_H_
#define FYL_TOOLS_ANALYSIS_PROJECT_CONFIG_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/check_kinds.h"

namespace fyl_tool {

// The name the walk looks for.
inline constexpr const char* kProjectConfigName = "fyl.toml";

struct ConfigTable {
  std::vector<std::string> globs;  // a per-path table's; empty for [check]
  std::optional<std::string> filter;
  std::map<std::string, Level> levels;  // by kind
};

struct ProjectConfig {
  std::string path;       // as messages name it
  std::string directory;  // absolute: what per-path globs are relative to
  ConfigTable check;
  std::vector<ConfigTable> perPath;

  // The levels the file sets for findings in `file` (a path as the reader
  // opened it), and the filter list of a load of it, if the file sets one.
  std::map<std::string, Level> LevelsFor(const std::string& file) const;
  std::optional<std::string> FilterFor(const std::string& file) const;

 private:
  bool Matches(const ConfigTable& table, const std::string& file) const;
};

// What is wrong with a project file: where (line and column from 1; 0 when
// the file as a whole) and what.
struct ConfigError {
  std::string path;
  int line = 0;
  int column = 0;
  std::string message;
};

// "PATH:LINE:COLUMN: error: MESSAGE", as the text report words its errors.
std::string ToString(const ConfigError& error);

// Reads and checks the project file at `path`, shown as `shown`: a TOML
// document whose keys and kinds are all known. False, with `error` set, when
// it cannot be read or is not one.
bool ReadProjectConfig(const std::string& path, const std::string& shown,
                       ProjectConfig* config, ConfigError* error);

// The path of the fyl.toml nearest to the file at `checked` (its folder, then
// each folder above, up to the root of the file system); "" when there is
// none. The path "-", standard input, stands in the current directory.
std::string FindProjectConfig(const std::string& checked);

// `path` as messages show it: relative to the current directory when it is
// under it, else absolute.
std::string ShownPath(const std::string& path);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_PROJECT_CONFIG_H_
