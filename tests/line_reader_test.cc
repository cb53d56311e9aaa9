// Reading files in lines: line ends, long lines, zero bytes, and the tests
// that sort lines into their kinds.

#include "reader/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/line_kinds.h"
#include "test_support.h"

namespace {

// Each line as its text, followed by "$" when it ended in a newline.
std::vector<std::string> LinesOf(const std::string& bytes) {
  fyl_test::TempDir dir;
  fyl::FileText file;
  EXPECT_EQ(fyl::ReadWholeFile(dir.Write("f", bytes).c_str(), &file), fyl::kFileRead);
  std::vector<std::string> lines;
  fyl::LineReader reader(file);
  fyl::Line line;
  while (reader.Next(&line)) {
    lines.push_back(std::string(line.text, line.length) + (line.newline ? "$" : ""));
  }
  fyl::FreeFileText(&file);
  return lines;
}

TEST(LineReader, SplitsLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a$", "b$"}},
      {"a\nb", {"a$", "b"}},
      {"a\r\nb\r\n", {"a$", "b$"}},
      {"a\rb\n", {"a\rb$"}},
      {"a\r\r\n", {"a\r$"}},
      {"\n\n", {"$", "$"}},
      {"a\x1a"
       "b\n",
       {"a\x1a"
        "b$"}},
      {std::string("a\0b\nc\n", 6), {"a", "c$"}},
      {std::string("\0\n", 2), {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines);
}

TEST(LineReader, LongLinesAreCutAndTheirRestDropped) {
  std::string fits(2046, 'x'), over(2047, 'y'), much(5000, 'z');
  EXPECT_EQ(LinesOf(fits + "\nA\n"), (std::vector<std::string>{fits + "$", "A$"}));
  EXPECT_EQ(LinesOf(fits + "\r\nA\n"), (std::vector<std::string>{fits + "$", "A$"}));
  EXPECT_EQ(LinesOf(over + "\nA\n"), (std::vector<std::string>{over, "A$"}));
  EXPECT_EQ(LinesOf(much + "\n[BINDINGS]\n"),
            (std::vector<std::string>{much.substr(0, 2047), "[BINDINGS]$"}));
  EXPECT_EQ(LinesOf(over), (std::vector<std::string>{over}));
  EXPECT_EQ(LinesOf(much), (std::vector<std::string>{much.substr(0, 2047)}));
}

TEST(LineReader, UnreadableFiles) {
  fyl_test::TempDir dir;
  fyl::FileText file;
  EXPECT_EQ(fyl::ReadWholeFile(dir.PathOf("missing").c_str(), &file), fyl::kFileNotFound);
  // A directory opens on POSIX systems, and is no file to read all the same.
  EXPECT_EQ(fyl::ReadWholeFile(dir.path().c_str(), &file), fyl::kFileNotFound);
}

TEST(LineKinds, CommentShortAndMarkerLines) {
  struct Case {
    std::string text;  // a whole line; "$" marks its newline
    bool comment, shortLine, bindings, include;
  } cases[] = {
      {"", true, true, false, false},
      {"$", false, true, false, false},
      {"x", false, true, false, false},
      {"x$", false, false, false, false},
      {"// note$", true, false, false, false},
      {"/x$", false, false, false, false},
      {"# note$", true, false, false, false},
      {"#", true, true, false, false},
      {" # note$", false, false, false, false},
      {"//[BINDINGS]$", true, false, false, false},
      {"[BINDINGS]$", false, false, true, false},
      {"[BINDINGS] trailing$", false, false, true, false},
      {" [BINDINGS]$", false, false, false, false},
      {"[bindings]$", false, false, false, false},
      {"[BINDINGS", false, false, false, false},
      {"[INCLUDE x]$", false, false, false, true},
      {"[INCLUDE]$", false, false, false, false},
      {"[INCLUDEx]$", false, false, false, false},
      {"[INCLUDE\tx]$", false, false, false, false},
      {"\xef\xbb\xbf// note$", false, false, false, false},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    fyl::Line line;
    line.newline = !text.empty() && text.back() == '$';
    if (line.newline) text.pop_back();
    line.text = text.data();
    line.length = text.size();
    line.number = 1;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fyl::IsCommentLine(line), c.comment);
    EXPECT_EQ(fyl::IsCommentLine((text + (line.newline ? "\n" : "")).c_str()) == 1,
              c.comment);
    EXPECT_EQ(fyl::IsShortLine(line), c.shortLine);
    EXPECT_EQ(fyl::IsBindingsHeader(line), c.bindings);
    EXPECT_EQ(fyl::IsIncludeLine(line), c.include);
  }
  EXPECT_EQ(fyl::IsCommentLine(static_cast<const char*>(nullptr)), 1);
}

}  // namespace
