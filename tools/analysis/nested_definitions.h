// The names defined in files that an included file's include lines name:
// inclusion is one level deep, so the load never reads them, and a bound
// name defined only there is unknown for that reason, not for a slip. The
// files are read (up to their "[BINDINGS]" line) only when a bound name is
// unknown, each once.

#ifndef FYL_TOOLS_ANALYSIS_NESTED_DEFINITIONS_H_
#define FYL_TOOLS_ANALYSIS_NESTED_DEFINITIONS_H_

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "analysis/location.h"

namespace fyl_tool {

class NestedDefinitions {
 public:
  // The include line at `at` (its path), in an included file, names the
  // file that opens at `path`.
  void Add(const Location& at, const std::string& path, const std::string& written);
  bool empty() const { return files_.empty(); }

  struct File {
    Location at;
    std::string path, written;
    bool read = false;
    std::unordered_set<std::string> names;  // full names, as definition lines give them
  };
  // The first of the files that defines `fullName`, null for none.
  const File* Defining(const std::string& fullName);

 private:
  std::vector<File> files_;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_NESTED_DEFINITIONS_H_
