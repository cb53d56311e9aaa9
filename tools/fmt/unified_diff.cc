#include "fmt/unified_diff.h"

#include <algorithm>
#include <vector>

#include "analysis/text_escape.h"

namespace fyl_fmt {
namespace {

// The lines of `text`, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t feed = text.find('\n', start);
    size_t end = feed == std::string::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The line with its control bytes escaped, as `fyl check` echoes a line, so
// that none of them reaches the terminal (a carriage return alone would
// write over the line); its line end as written.
void PrintDiffLine(char mark, const std::string& line, std::string* out) {
  const bool newline = !line.empty() && line.back() == '\n';
  size_t end = line.size();
  if (newline) end -= end >= 2 && line[end - 2] == '\r' ? 2 : 1;
  *out += mark;
  *out += fyl_tool::EscapeLine(std::string_view(line).substr(0, end));
  out->append(line, end, std::string::npos);
  if (!newline) *out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  const size_t context = 3;
  std::vector<size_t> changed;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) changed.push_back(i);
  }
  std::string out = "--- " + name + "\n+++ " + name + "\n";
  for (size_t k = 0; k < changed.size();) {
    size_t first = changed[k] > context ? changed[k] - context : 0;
    size_t end = k;
    while (end + 1 < changed.size() && changed[end + 1] - changed[end] <= 2 * context) {
      ++end;
    }
    size_t last = std::min(a.size(), changed[end] + context + 1);
    std::string range = std::to_string(first + 1) + "," + std::to_string(last - first);
    out += "@@ -" + range + " +" + range + " @@\n";
    for (size_t i = first; i < last;) {
      if (a[i] == b[i]) {
        PrintDiffLine(' ', a[i++], &out);
        continue;
      }
      size_t run = i;
      while (run < last && a[run] != b[run]) ++run;
      for (size_t j = i; j < run; ++j) PrintDiffLine('-', a[j], &out);
      for (size_t j = i; j < run; ++j) PrintDiffLine('+', b[j], &out);
      i = run;
    }
    k = end + 1;
  }
  return out;
}

}  // namespace fyl_fmt
