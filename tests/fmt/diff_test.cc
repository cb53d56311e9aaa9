// UnifiedDiff of texts whose line counts differ, as a fix of `fyl check`
// that adds or removes lines makes them: applying the diff's hunks to the
// first text gives the second, every line the diff keeps is one both texts
// hold, and a change far from another gets a hunk of its own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fmt/unified_diff.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// The second text, from the first and the diff's hunks, by their line
// numbers and marks; "" and a failure for a hunk that does not fit.
std::string Patched(const std::string& before, const std::string& diff, int* hunks) {
  std::vector<std::string> a = Lines(before), d = Lines(diff), out;
  size_t next = 0;  // the first line of a not yet copied
  *hunks = 0;
  for (size_t k = 2; k < d.size(); ++k) {
    if (d[k].compare(0, 4, "@@ -") != 0) {
      ADD_FAILURE() << "not a hunk: " << d[k];
      return "";
    }
    ++*hunks;
    size_t start = std::stoul(d[k].substr(4));
    size_t from = start == 0 ? 0 : start - 1;
    size_t comma = d[k].find(',');
    if (std::stoul(d[k].substr(comma + 1)) == 0) from = start;
    while (next < from) out.push_back(a[next++]);
    for (++k; k < d.size() && d[k].compare(0, 2, "@@") != 0; ++k) {
      const std::string line = d[k].substr(1);
      if (d[k][0] == '+') {
        out.push_back(line);
        continue;
      }
      if (next >= a.size() || a[next] != line) {
        ADD_FAILURE() << "the hunk does not fit at line " << next + 1 << ": " << d[k];
        return "";
      }
      if (d[k][0] == ' ') out.push_back(line);
      ++next;
    }
    --k;
  }
  while (next < a.size()) out.push_back(a[next++]);
  std::string text;
  for (const std::string& line : out) text += line;
  return text;
}

TEST(UnifiedDiff, TextsOfOtherLineCounts) {
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += "line " + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string before, after;
    int hunks;
  };
  const Case cases[] = {
      {"a line removed", "a\nb\nc\n", "a\nc\n", 1},
      {"a line added", "a\nc\n", "a\nb\nc\n", 1},
      {"the first line removed", "a\nb\n", "b\n", 1},
      {"a line added at the end", "a\n", "a\nb\n", 1},
      {"a line split in two", "a\nb c\nd\n", "a\nb\nc\nd\n", 1},
      {"everything removed", "a\nb\n", "", 1},
      {"a removal and a change far apart", ten + "x\n" + ten + "y\n", ten + ten + "Y\n",
       2},
      {"a removal and a change near each other", "a\nb\nc\nd\ne\n", "a\nc\nD\ne\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string diff = fyl_fmt::UnifiedDiff("f.fyl", c.before, c.after);
    EXPECT_EQ(diff.compare(0, 21, "--- f.fyl\n+++ f.fyl\n@"), 0) << diff;
    int hunks = 0;
    EXPECT_EQ(Patched(c.before, diff, &hunks), c.after) << diff;
    EXPECT_EQ(hunks, c.hunks) << diff;
  }
  EXPECT_EQ(fyl_fmt::UnifiedDiff("f.fyl", "a\nb\nc\n", "a\nc\n"),
            "--- f.fyl\n+++ f.fyl\n@@ -1,3 +1,2 @@\n a\n-b\n c\n");
}

}  // namespace
