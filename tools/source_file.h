// A file's bytes as the tool reads them itself, beside the reader: for the
// echo of a line, for columns, and for what the reader's events do not tell
// (zero bytes, carriage returns).

#ifndef FYL_TOOLS_SOURCE_FILE_H_
#define FYL_TOOLS_SOURCE_FILE_H_

#include <string>
#include <vector>

namespace fyl_tool {

class SourceFile {
 public:
  // False when the file cannot be read; the file is then empty.
  bool Load(const std::string& path);

  const std::string& bytes() const { return bytes_; }
  int LineCount() const { return static_cast<int>(starts_.size()); }
  // The bytes of line `number` (from 1) as the file holds them, up to its
  // line feed and the carriage return right before it; "" past the end.
  std::string Line(int number) const;

 private:
  std::string bytes_;
  std::vector<size_t> starts_;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_SOURCE_FILE_H_
