#include "source_file.h"

#include <cstdio>

#include "reader/file_open.h"

namespace fyl_tool {

bool SourceFile::Load(const std::string& path) {
  bytes_.clear();
  starts_.clear();
  // Opened as the load opened it, so that the file shown is the one read.
  std::FILE* file = fyl::OpenFileToRead(path.c_str());
  if (file == nullptr) return false;
  std::string block(1 << 16, '\0');
  size_t got;
  while ((got = std::fread(&block[0], 1, block.size(), file)) > 0)
    bytes_.append(block, 0, got);
  std::fclose(file);
  for (size_t start = 0; start < bytes_.size();) {
    starts_.push_back(start);
    size_t feed = bytes_.find('\n', start);
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  return true;
}

std::string SourceFile::Line(int number) const {
  if (number < 1 || number > LineCount()) return "";
  size_t start = starts_[number - 1];
  size_t end = bytes_.find('\n', start);
  if (end == std::string::npos) {
    end = bytes_.size();
  } else if (end > start && bytes_[end - 1] == '\r') {
    --end;
  }
  return bytes_.substr(start, end - start);
}

}  // namespace fyl_tool
