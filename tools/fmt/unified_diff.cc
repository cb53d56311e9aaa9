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

// The lines of a and b as a diff walks them: ' ' for a line of both, '-'
// for one of a only, '+' for one of b only. Where they differ, the nearest
// place where they are in step again, within a few lines, is taken; a fix
// changes a few lines here and there, and this finds them in one pass.
struct Step {
  char mark;
  size_t line;  // of a for ' ' and '-', of b for '+'
};
std::vector<Step> Walk(const std::vector<std::string>& a,
                       const std::vector<std::string>& b) {
  const size_t kWindow = 16;
  std::vector<Step> steps;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) {
      steps.push_back({' ', i++});
      ++j;
      continue;
    }
    size_t skipA = 1, skipB = 1;  // a changed line, when nothing is nearer
    bool found = false;
    for (size_t k = 1; k <= kWindow && !found; ++k) {
      for (size_t s = 0; s <= k && !found; ++s) {
        found = i + s < a.size() && j + k - s < b.size() && a[i + s] == b[j + k - s];
        if (found) {
          skipA = s;
          skipB = k - s;
        }
      }
    }
    for (size_t s = 0; s < skipA; ++s) steps.push_back({'-', i++});
    for (size_t t = 0; t < skipB; ++t) steps.push_back({'+', j++});
  }
  while (i < a.size()) steps.push_back({'-', i++});
  while (j < b.size()) steps.push_back({'+', j++});
  return steps;
}

// A diff of texts whose line counts differ (a fix that adds or removes a
// line), by Walk.
std::string DiffOfSteps(const std::string& name, const std::vector<std::string>& a,
                        const std::vector<std::string>& b) {
  const std::vector<Step> steps = Walk(a, b);
  const size_t context = 3;
  std::vector<size_t> changed;
  for (size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].mark != ' ') changed.push_back(k);
  }
  std::string out = "--- " + name + "\n+++ " + name + "\n";
  for (size_t k = 0; k < changed.size();) {
    size_t end = k;
    while (end + 1 < changed.size() &&
           changed[end + 1] - changed[end] <= 2 * context + 1) {
      ++end;
    }
    const size_t first = changed[k] > context ? changed[k] - context : 0;
    const size_t last = std::min(steps.size(), changed[end] + context + 1);
    // Where the hunk starts in each text, and how many lines of each it has.
    size_t startA = 0, startB = 0;
    for (size_t x = 0; x < first; ++x) {
      startA += steps[x].mark != '+';
      startB += steps[x].mark != '-';
    }
    size_t countA = 0, countB = 0;
    for (size_t x = first; x < last; ++x) {
      countA += steps[x].mark != '+';
      countB += steps[x].mark != '-';
    }
    auto range = [](size_t start, size_t count) {
      return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
    };
    out += "@@ -" + range(startA, countA) + " +" + range(startB, countB) + " @@\n";
    for (size_t x = first; x < last; ++x) {
      const Step& step = steps[x];
      PrintDiffLine(step.mark, step.mark == '+' ? b[step.line] : a[step.line], &out);
    }
    k = end + 1;
  }
  return out;
}

}  // namespace

std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  if (a.size() != b.size()) return DiffOfSteps(name, a, b);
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
