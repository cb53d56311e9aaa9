// A directory of the tool's own under the system's temporary directory, for
// contents that the reader must read from a file: standard input, an
// editor's unsaved buffer, a written definition file read back.

#ifndef FYL_TOOLS_ANALYSIS_PRIVATE_DIR_H_
#define FYL_TOOLS_ANALYSIS_PRIVATE_DIR_H_

#include <string>
#include <string_view>

namespace fyl_tool {

class PrivateDir {
 public:
  PrivateDir();   // made exclusively: a directory that existed is never used
  ~PrivateDir();  // removed with everything in it
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  bool ok() const { return !path_.empty(); }
  // The directory, ending in the platform's separator.
  const std::string& path() const { return path_; }
  // Writes `contents` to `name` in the directory, byte for byte; returns its
  // path, "" when it cannot be written.
  std::string Write(const std::string& name, std::string_view contents) const;

 private:
  std::string path_;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_PRIVATE_DIR_H_
