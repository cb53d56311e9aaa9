#include "reader/line_kinds.h"

namespace fyl {

int IsCommentLine(const char* line) {
  if (line == nullptr || line[0] == '\0' || line[0] == '#') return 1;
  return line[0] == '/' && line[1] == '/';
}

}  // namespace fyl
