/*
 * Finds the project file that governs a checked path and works out which of its settings apply
 * there. Both lookups start from the [check] table and lay the matching per-path tables over it,
 * deciding a match by the file's path relative to the project file's directory. Paths are
 * normalized as text, so symbolic links are not resolved.
 */
#include "analysis/project_config.h"

#include <filesystem>

#include "analysis/opened_path.h"
#include "analysis/path_glob.h"

namespace fyl_tool {
namespace {

namespace fs = std::filesystem;

fs::path Absolute(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path == "-" ? fs::path(".") : AsOpened(path), error);
  return error ? fs::path(path) : absolute.lexically_normal();
}

}  // namespace

std::string ToString(const ConfigError& error) {
  std::string at = error.path;
  if (error.line > 0) {
    at += ":" + std::to_string(error.line);
    if (error.column > 0) at += ":" + std::to_string(error.column);
  }
  return at + ": error: " + error.message;
}

bool ProjectConfig::Matches(const ConfigTable& table, const std::string& file) const {
  // Standard input stands in no folder, and no glob names it.
  if (file == "-" || file == "<stdin>") return false;
  fs::path relative = Absolute(file).lexically_relative(directory);
  // Empty means the two paths share no root; a leading ".." means the file lies outside: from
  // /work/app, /work/lib/a becomes ../lib/a and matches nothing.
  if (relative.empty() || *relative.begin() == "..") return false;
  std::string path = relative.generic_u8string();
  for (const std::string& glob : table.globs) {
    if (GlobMatches(glob, path)) return true;
  }
  return false;
}

// Merged kind by kind: a later matching table replaces the levels of the kinds it names and leaves
// the others standing.
std::map<std::string, Level> ProjectConfig::LevelsFor(const std::string& file) const {
  std::map<std::string, Level> levels = check.levels;
  for (const ConfigTable& table : perPath) {
    if (!Matches(table, file)) continue;
    for (const auto& level : table.levels) levels[level.first] = level.second;
  }
  return levels;
}

// Unlike the levels, a filter is taken whole from the last matching table that sets one.
std::optional<std::string> ProjectConfig::FilterFor(const std::string& file) const {
  std::optional<std::string> filter = check.filter;
  for (const ConfigTable& table : perPath) {
    if (table.filter && Matches(table, file)) filter = table.filter;
  }
  return filter;
}

std::string FindProjectConfig(const std::string& checked) {
  fs::path folder = Absolute(checked);
  if (checked != "-") folder = folder.parent_path();
  for (;;) {
    fs::path candidate = folder / kProjectConfigName;
    std::error_code error;
    fs::file_status status = fs::status(candidate, error);
    if (!error && fs::exists(status) && !fs::is_directory(status)) {
      return candidate.string();
    }
    // A root has no relative part, so the walk ends here, after the root itself was looked in; its
    // parent would be the root again.
    if (!folder.has_relative_path()) return "";
    folder = folder.parent_path();
  }
}

std::string ShownPath(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return path;
  fs::path relative =
      absolute.lexically_normal().lexically_relative(fs::current_path(error));
  if (error || relative.empty() || *relative.begin() == "..") {
    return absolute.lexically_normal().make_preferred().string();
  }
  return relative.make_preferred().string();
}

}  // namespace fyl_tool
