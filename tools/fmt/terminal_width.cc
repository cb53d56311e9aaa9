#include "fmt/terminal_width.h"

#include <algorithm>

namespace fyl_fmt {
namespace {

struct WidthRun {
  uint32_t first, last;
  int width;
};

#include "fmt/terminal_width_table.inc"

}  // namespace

int CodePointWidth(uint32_t code) {
  if (code < kWidthRuns[0].first) return 1;
  const WidthRun* end = kWidthRuns + sizeof kWidthRuns / sizeof kWidthRuns[0];
  const WidthRun* run = std::upper_bound(
      kWidthRuns, end, code, [](uint32_t c, const WidthRun& r) { return c < r.first; });
  --run;  // the last run that starts at or before `code`
  return code <= run->last ? run->width : 1;
}

size_t TerminalWidth(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = (unsigned char)text[i];
    const size_t length = c < 0x80    ? 1
                          : c >= 0xF0 ? 4
                          : c >= 0xE0 ? 3
                          : c >= 0xC0 ? 2
                                      : 0;
    if (length <= 1 || text.size() - i < length) {
      ++width;
      ++i;
      continue;
    }
    uint32_t code = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      code = code << 6 | ((unsigned char)text[i + k] & 0x3F);
    width += (size_t)CodePointWidth(code);
    i += length;
  }
  return width;
}

}  // namespace fyl_fmt
