// A test's own scratch directory, made by the one helper (scratch_dir.h) and
// removed with everything in it when the object goes. Header-only, over the
// standard library, so that tests which link nothing of the library's
// internals can hold one.

#ifndef FYL_TESTS_TEMP_DIR_H_
#define FYL_TESTS_TEMP_DIR_H_

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "scratch_dir.h"

namespace fyl_test {

// Writes bytes to a file as they are (no newline translation).
inline void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

class TempDir {
 public:
  explicit TempDir(const char* prefix = "fyl-test") {
    char path[4096];
    if (!MakeScratchDirectory(prefix, path, sizeof path)) {
      throw std::runtime_error(std::string("no scratch directory: ") + path);
    }
    path_ = path;
  }
  ~TempDir() { RemoveScratchDirectory(path_.c_str()); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
  }
  // Writes `contents` to `name` inside the directory; returns the full path.
  std::string Write(const std::string& name, const std::string& contents) const {
    std::string path = PathOf(name);
    WriteFile(path, contents);
    return path;
  }

 private:
  std::string path_;
};

}  // namespace fyl_test

#endif  // FYL_TESTS_TEMP_DIR_H_
