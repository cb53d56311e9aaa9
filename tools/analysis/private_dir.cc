/*
 * Makes a randomly named directory under the system's temporary directory, writes files into it,
 * and removes the whole tree when the object goes. The constructor reports no failure itself:
 * path_ stays empty, and both Write and the destructor test for that first.
 */
#include "analysis/private_dir.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace fyl_tool {

namespace fs = std::filesystem;

PrivateDir::PrivateDir() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) return;
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("fyl-" + std::to_string(random()));
    // A directory that exists already gives false without an error, so the next random number is
    // tried.
    if (fs::create_directory(candidate, error) && !error) {
      path_ = (candidate / "").string();
      return;
    }
  }
}

PrivateDir::~PrivateDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string PrivateDir::Write(const std::string& name, std::string_view contents) const {
  if (path_.empty()) return "";
  std::string path = path_ + name;
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  return out ? path : "";
}

}  // namespace fyl_tool
