/*
 * Gathers files by path, then answers a lookup by scanning them in the order added, keeping the
 * names found so that later lookups search memory.
 */
#include "analysis/nested_definitions.h"

#include <fstream>

#include "analysis/opened_path.h"
#include "reader/token_scanner.h"

namespace fyl_tool {
namespace {

// No more of a file is read than a load would.
constexpr std::streamsize kMostRead = std::streamsize{1} << 32;

}  // namespace

void NestedDefinitions::Add(const Location& at, const std::string& path,
                            const std::string& written) {
  // A path added again keeps its first location and spelling.
  for (const File& file : files_) {
    if (file.path == path) return;
  }
  File file;
  file.at = at;
  file.path = path;
  file.written = written;
  files_.push_back(std::move(file));
}

// The result points into `files_`, so a later Add may invalidate it.
const NestedDefinitions::File* NestedDefinitions::Defining(const std::string& fullName) {
  for (File& file : files_) {
    if (!file.read) {
      // Set before the open, so a file that fails to open counts as defining nothing and is not
      // retried.
      file.read = true;
      std::ifstream in(AsOpened(file.path), std::ios::binary);
      std::string line;
      std::streamsize total = 0;
      while (total < kMostRead && std::getline(in, line)) {
        total += static_cast<std::streamsize>(line.size()) + 1;
        if (line.compare(0, 10, "[BINDINGS]") == 0) break;
        if (line.empty() || line[0] == '#' || line.compare(0, 2, "//") == 0 ||
            line.compare(0, 9, "[INCLUDE ") == 0)
          continue;
        // The name is the first run of non-space bytes: "  Pump12 x" gives start 2, end 8.
        size_t start = 0;
        while (start < line.size() &&
               fyl::IsSpace(static_cast<unsigned char>(line[start])))
          ++start;
        size_t end = start;
        while (end < line.size() && !fyl::IsSpace(static_cast<unsigned char>(line[end])))
          ++end;
        if (end > start) file.names.insert(line.substr(start, end - start));
      }
    }
    // A match here leaves the later files unread.
    if (file.names.count(fullName) != 0) return &file;
  }
  return nullptr;
}

}  // namespace fyl_tool
