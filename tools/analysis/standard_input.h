// Standard input read whole, as the library reads a file: within its size
// limit (fyl::FileSizeLimit), so that an endless input (a pipe from
// /dev/zero) ends in bounded time and memory.

#ifndef FYL_TOOLS_ANALYSIS_STANDARD_INPUT_H_
#define FYL_TOOLS_ANALYSIS_STANDARD_INPUT_H_

#include <string>
#include <string_view>

#include "reader/file_read.h"

namespace fyl_tool {

class StandardInput {
 public:
  StandardInput() = default;
  ~StandardInput() { fyl::FreeFileText(&text_); }
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

  // Reads standard input to its end, once: false, with `problem` telling why
  // ("it is larger than 4 GiB, the most a load reads", a read error), when it
  // cannot be read whole. A regular file past the limit is not read at all.
  bool Read(std::string* problem);
  std::string_view bytes() const { return std::string_view(text_.data, text_.size); }

 private:
  fyl::FileText text_ = {nullptr, 0, false};
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_STANDARD_INPUT_H_
