#include "source_file.h"

#include <fstream>
#include <sstream>

namespace fyl_tool {

bool SourceFile::Load(const std::string& path) {
  bytes_.clear();
  starts_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes_ = text.str();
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
