// The fixes' edits applied to a file's bytes as `fyl check --fix` applies
// them: ranges by line and byte column, a range that takes a line end,
// fixes of several edits taken whole, overlaps left for a next run, edits
// outside the file refused.

#include "analysis/fixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fyl_tool::AppliedFixes;
using fyl_tool::Diagnostic;
using fyl_tool::Edit;
using fyl_tool::Fix;
using fyl_tool::SourceFile;

Diagnostic WithFix(std::vector<Edit> edits) {
  Diagnostic d;
  d.kind = "flag-case";
  d.fix = Fix{"a fix", std::move(edits)};
  return d;
}

Edit At(int line, int column, int endLine, int endColumn, const char* text,
        const char* file = "a.fyl") {
  return Edit{file, line, column, endLine, endColumn, text};
}

TEST(ApplyFixes, EditsTheBytesTheLoadRead) {
  const std::string kText = "one two\r\nthree\nfour";
  struct Case {
    const char* what;
    std::vector<std::vector<Edit>> fixes;
    std::string after;
    int applied, overlapping, misplaced;
  };
  const Case cases[] = {
      {"a replacement", {{At(1, 5, 1, 8, "TWO")}}, "one TWO\r\nthree\nfour", 1, 0, 0},
      {"an insertion at a line's end, before its CR LF",
       {{At(1, 8, 1, 8, ",")}},
       "one two,\r\nthree\nfour",
       1,
       0,
       0},
      {"a line removed with its line end",
       {{At(2, 1, 3, 1, "")}},
       "one two\r\nfour",
       1,
       0,
       0},
      {"the last line, which has no line feed",
       {{At(3, 1, 3, 5, "4")}},
       "one two\r\nthree\n4",
       1,
       0,
       0},
      {"two fixes, applied from the end",
       {{At(1, 1, 1, 4, "1")}, {At(2, 1, 2, 6, "3")}},
       "1 two\r\n3\nfour",
       2,
       0,
       0},
      {"a fix of two edits, taken whole",
       {{At(1, 1, 1, 1, "// "), At(3, 5, 3, 5, "!")}},
       "// one two\r\nthree\nfour!",
       1,
       0,
       0},
      {"an overlap: the first is taken",
       {{At(1, 1, 1, 4, "ONE")}, {At(1, 3, 1, 8, "x")}},
       "ONE two\r\nthree\nfour",
       1,
       1,
       0},
      {"two insertions at one place overlap",
       {{At(2, 1, 2, 1, "a")}, {At(2, 1, 2, 1, "b")}},
       "one two\r\nathree\nfour",
       1,
       1,
       0},
      {"an insertion where a replacement ends does not",
       {{At(1, 1, 1, 4, "1")}, {At(1, 4, 1, 4, "+")}},
       "1+ two\r\nthree\nfour",
       2,
       0,
       0},
      {"a fix that overlaps is left whole",
       {{At(1, 1, 1, 4, "1")}, {At(2, 1, 2, 2, "T"), At(1, 2, 1, 3, "x")}},
       "1 two\r\nthree\nfour",
       1,
       1,
       0},
      {"past the line's end", {{At(2, 1, 2, 8, "x")}}, kText, 0, 0, 1},
      {"past the last line", {{At(4, 1, 4, 1, "x")}}, kText, 0, 0, 1},
      {"an end before its start", {{At(2, 4, 2, 2, "x")}}, kText, 0, 0, 1},
      {"in a file the load did not read",
       {{At(1, 1, 1, 2, "x", "b.fyl")}},
       kText,
       0,
       0,
       1},
  };
  SourceFile source;
  ASSERT_TRUE(source.Append(kText.data(), kText.size()));
  source.Finish();
  std::map<std::string, SourceFile> sources;
  sources["a.fyl"] = std::move(source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Diagnostic> found;
    for (const std::vector<Edit>& fix : c.fixes) found.push_back(WithFix(fix));
    AppliedFixes applied = fyl_tool::ApplyFixes(found, sources);
    EXPECT_EQ(applied.applied, c.applied);
    EXPECT_EQ(applied.overlapping, c.overlapping);
    EXPECT_EQ(applied.misplaced, c.misplaced);
    if (c.applied == 0) {
      EXPECT_TRUE(applied.files.empty());
      continue;
    }
    ASSERT_EQ(applied.files.size(), 1u);
    EXPECT_EQ(applied.files[0].file, "a.fyl");
    EXPECT_EQ(applied.files[0].before, kText);
    EXPECT_EQ(applied.files[0].after, c.after);
    EXPECT_EQ(applied.files[0].fixes, c.applied);
  }
}

// A file whose last line ends in its line feed has the empty line after it,
// where an insertion may stand; one that ends without it has none.
TEST(ApplyFixes, TheLineAfterTheLast) {
  for (const std::string text : {"a\n", "a"}) {
    SourceFile source;
    ASSERT_TRUE(source.Append(text.data(), text.size()));
    source.Finish();
    std::map<std::string, SourceFile> sources;
    sources["a.fyl"] = std::move(source);
    AppliedFixes applied =
        fyl_tool::ApplyFixes({WithFix({At(2, 1, 2, 1, "b\n")})}, sources);
    EXPECT_EQ(applied.applied, text == "a\n" ? 1 : 0) << text;
    if (applied.applied == 1) {
      EXPECT_EQ(applied.files[0].after, "a\nb\n");
    }
  }
}

}  // namespace
