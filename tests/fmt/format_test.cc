// The formatter on texts: what it changes, what it leaves as written and
// why, and the gap. Each case is also held to the two promises: the
// formatted text loads to the same tables as the original under every filter
// list its bindings give, and formatting it again changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmt/formatter.h"
#include "fmt/same_table.h"
#include "test_support.h"

namespace {

std::vector<std::string> KindsOf(const fyl_fmt::Result& result) {
  std::vector<std::string> kinds;
  for (const fyl_fmt::KeptLine& kept : result.kept) {
    kinds.push_back(std::to_string(kept.line) + " " + kept.kind);
  }
  return kinds;
}

// Formats `text` and checks the two promises on it: the formatted text, in
// a file of the same name, loads to the same tables, and formatting it again
// changes nothing.
fyl_fmt::Result FormatAndProve(const std::string& text,
                               const fyl_fmt::Options& options = fyl_fmt::Options()) {
  fyl_fmt::Result result = fyl_fmt::Format(text, options);
  EXPECT_EQ(fyl_fmt::Format(result.text, options).text, result.text) << "not idempotent";
  fyl_test::TempDir dir;
  fyl_test::ScopedCurrentDir inside(dir.path());
  const std::vector<fyl_fmt::FilterList> filters = fyl_fmt::FilterListsOf(text, 16);
  dir.Write("main.fyl", text);
  const std::vector<std::string> before = fyl_fmt::TablesOf("main.fyl", filters);
  dir.Write("main.fyl", result.text);
  EXPECT_EQ(fyl_fmt::TablesOf("main.fyl", filters), before) << "the table changed";
  return result;
}

struct FormatCase {
  const char* what;
  std::string text;
  std::string formatted;
  std::vector<std::string> kept;  // "LINE KIND" for each line left as written
};

void ExpectFormat(const FormatCase& c,
                  const fyl_fmt::Options& options = fyl_fmt::Options()) {
  SCOPED_TRACE(c.what);
  fyl_fmt::Result result = FormatAndProve(c.text, options);
  EXPECT_EQ(result.text, c.formatted);
  EXPECT_EQ(KindsOf(result), c.kept);
}

TEST(Format, SetsEachBlockOfDefinitionLinesInColumns) {
  const FormatCase cases[] = {
      {"one block", "A FLOAT X 1\nLonger B\n", "A      FLOAT X 1\nLonger B\n", {}},
      {"a comment ends a block",
       "A  B\nLonger C\n// c\nX    Y\n",
       "A      B\nLonger C\n// c\nX Y\n",
       {}},
      {"so does a blank line, a line of blanks, an include line",
       "A   B\n\nC   D\n   \nE   F\n[INCLUDE x.fyl]\nLonger  G\n",
       "A B\n\nC D\n   \nE F\n[INCLUDE x.fyl]\nLonger G\n",
       {}},
      {"all nine columns",
       "Boiler.Temp FLOAT ANALOG TRUE 8 1 degC Water_temperature TT-101\n"
       "Boiler.Temp#raw INT COUNTS TRUE 4 0 counts ADC_counts TT-101R\n"
       "Pump.Speed FLOAT ANALOG\n",
       "Boiler.Temp     FLOAT ANALOG TRUE 8 1 degC   Water_temperature TT-101\n"
       "Boiler.Temp#raw INT   COUNTS TRUE 4 0 counts ADC_counts        TT-101R\n"
       "Pump.Speed      FLOAT ANALOG\n",
       {}},
      {"whitespace before, between and after the tokens",
       "\t A \t\vB\f  \r\nC  D \n",
       "A B\r\nC D\n",
       {}},
      {"signs and zeros of numbers stay",
       "A B C D +08 -0 x\nLonger B\n",
       "A      B C D +08 -0 x\nLonger B\n",
       {}},
      {"numbers out of range stay as written",
       "A B C D 99999999999 1\n",
       "A B C D 99999999999 1\n",
       {}},
      {"what the scan ignores stays, behind the columns",
       "A X Y Z eight  1\nLonger B C D 1 2 x y z  w   v\n",
       "A      X Y Z eight  1\nLonger B C D 1 2 x y z w   v\n",
       {}},
      {"a UTF-8 file: widths in characters",
       "T \xC2\xB0"
       "C x\nT degC x\n",
       "T \xC2\xB0"
       "C   x\nT degC x\n",
       {}},
      {"wide characters and emoji take two columns, combining marks none",
       "T \xE6\xB8\xA9\xE5\xBA\xA6 x\n"  // U+6E29 U+5EA6, wide
       "T \xF0\x9F\x94\xA5 x\n"          // U+1F525, an emoji
       "T \xEF\xBC\xA1 x\n"              // U+FF21, fullwidth
       "T e\xCC\x81 x\n"                 // e and U+0301, which combines
       "T degC x\n",
       "T \xE6\xB8\xA9\xE5\xBA\xA6 x\n"
       "T \xF0\x9F\x94\xA5   x\n"
       "T \xEF\xBC\xA1   x\n"
       "T e\xCC\x81    x\n"
       "T degC x\n",
       {}},
      {"any other file: widths in bytes",
       "T \xB0\xB0"
       "C x\nT degC x\n",
       "T \xB0\xB0"
       "C  x\nT degC x\n",
       {}},
      {"the header section only", "[BINDINGS]\nA   B\n", "[BINDINGS]\nA   B\n", {}},
      {"a file without a bindings header", "A   B\n", "A B\n", {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, KeepsEveryOtherLineAndEveryLineEnd) {
  const FormatCase cases[] = {
      {"empty", "", "", {}},
      {"comments, blanks, includes, the header",
       "//  x  \n#x\t\n\n  \t\n[INCLUDE  a.fyl ]\n[BINDINGS]  junk\n",
       "//  x  \n#x\t\n\n  \t\n[INCLUDE  a.fyl ]\n[BINDINGS]  junk\n",
       {}},
      {"CRLF, LF and no last newline",
       "A   B\r\nC  D\nE   F\r\n[BINDINGS]\nP = A,B",
       "A B\r\nC D\nE F\r\n[BINDINGS]\nP = A, B",
       {}},
      {"a carriage return before a line feed, or with only blanks after it, is "
       "whitespace",
       "A   B  \r  \nC   D\r\n",
       "A B\nC D\r\n",
       {}},
      {"a byte-order mark is part of the first token, and takes no room",
       "\xEF\xBB\xBF"
       "A  B\nLonger C\n",
       "\xEF\xBB\xBF"
       "A      B\nLonger C\n",
       {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, SeparatesBindingItemsByCommaAndBlank) {
  const FormatCase cases[] = {
      {"commas and blanks",
       "[BINDINGS]\nP = A,B ,  C,,D\n",
       "[BINDINGS]\nP = A, B, C, D\n",
       {}},
      {"the end of the list",
       "[BINDINGS]\nP = A,\nQ = A, B  \t\n",
       "[BINDINGS]\nP = A\nQ = A, B\n",
       {}},
      {"what stands before the first item stays",
       "[BINDINGS]\n P  =\tA,B\nQ=A,B\n",
       "[BINDINGS]\n P  =\tA, B\nQ=A, B\n",
       {}},
      {"blanks inside an item stay",
       "[BINDINGS]\nP = A B,C\n",
       "[BINDINGS]\nP = A B, C\n",
       {}},
      {"brackets and variants",
       "[BINDINGS]\nP = L1.Pump[2].Flow#raw,[x].A\n",
       "[BINDINGS]\nP = L1.Pump[2].Flow#raw, [x].A\n",
       {}},
      {"a later header is a binding line",
       "[BINDINGS]\n[BINDINGS] = A,B\n",
       "[BINDINGS]\n[BINDINGS] = A, B\n",
       {}},
      {"lines that bind nothing stay",
       "[BINDINGS]\nP = ,A\nP A,B\n=A,B\nP =\nP =  \n",
       "[BINDINGS]\nP = ,A\nP A,B\n=A,B\nP =\nP =  \n",
       {}},
      {"quoted items in the usual form",
       "[BINDINGS]\nP = A, \"Q\", B\n",
       "[BINDINGS]\nP = A, \"Q\", B\n",
       {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, LeavesLinesThatARewriteCouldChange) {
  const std::string longLine = "A" + std::string(2100, ' ') + "B\n";
  const std::string digits(2000, '7'), precision(40, '1');
  const std::string item(60, 'x');
  const FormatCase cases[] = {
      {"a zero byte",
       std::string("A   B\0C\nD  E\n", 13),
       std::string("A   B\0C\nD E\n", 12),
       {"1 zero-byte"}},
      {"a line longer than the reader takes",
       longLine + "C  D\n",
       longLine + "C D\n",
       {"1 long-line"}},
      {"a token cut at its width",
       "A ABCDEFGHIJKLMNOPQRST  C\nLonger B\n",
       "A ABCDEFGHIJKLMNOPQRST  C\nLonger B\n",
       {"1 token-cut"}},
      {"a number cut at its first non-digit",
       "A B C D 1.5  x\n",
       "A B C D 1.5  x\n",
       {"1 number-cut"}},
      {"a cut token already in the block's columns",
       "A ABCDEFGHIJKLMNOPQRST C\n",
       "A ABCDEFGHIJKLMNOPQRST C\n",
       {}},
      {"an indented comment marker, still in the block's columns",
       "  # x\n  // x\nA B\n",
       "  # x\n  // x\nA  B\n",
       {"1 kind-change", "2 kind-change"}},
      {"an indented header and a tab after an include marker",
       " [BINDINGS]\n[INCLUDE\tx]\n[BINDINGS]\n",
       " [BINDINGS]\n[INCLUDE\tx]\n[BINDINGS]\n",
       {"1 kind-change", "2 kind-change"}},
      {"a last line that would be too short", "A   B\n x", "A B\n x", {"2 kind-change"}},
      {"a line the columns would make too long",
       "A B C D " + digits + " 1\nX B C D 1 " + precision + " t\n",
       "A B C D " + digits + " 1\nX B C D 1 " + precision + " t\n",
       {"2 too-long"}},
      {"items with double quotes",
       "[BINDINGS]\nP = A,\"Q\"\nR = A,\" Q\",B\n",
       "[BINDINGS]\nP = A,\"Q\"\nR = A,\" Q\",B\n",
       {"2 quoted-items", "3 quoted-items"}},
      // Which items are quoted is the bindings pass's to say: a quote with
      // no comma before it still separates items, and a list that starts
      // with one binds nothing, which no rewrite changes.
      {"items with double quotes as the bindings pass splits them",
       "[BINDINGS]\nP = A \"Q\"\nR = \"Q\", A\nS = A, \"Q\n",
       "[BINDINGS]\nP = A \"Q\"\nR = \"Q\", A\nS = A, \"Q\n",
       {"2 quoted-items"}},
      {"an item as long as a name only with its trailing blanks",
       "[BINDINGS]\nP = " + item + "    ,B\n",
       "[BINDINGS]\nP = " + item + "    ,B\n",
       {"2 scan-change"}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

// Lines that `fyl check` reports as read otherwise than an editor shows
// them stay as written, end their block as the line that was meant would,
// and set no column's width.
TEST(Format, LeavesLinesTheReaderReadsOtherwiseThanTheyLook) {
  const FormatCase cases[] = {
      {"a byte-order mark on a comment",
       "\xEF\xBB\xBF// Name  Type\nA B\n",
       "\xEF\xBB\xBF// Name  Type\nA B\n",
       {"1 byte-order-mark"}},
      {"a byte-order mark on the bindings header",
       "\xEF\xBB\xBF[BINDINGS]  \nA   B\n",
       "\xEF\xBB\xBF[BINDINGS]  \nA B\n",
       {"1 byte-order-mark"}},
      {"a byte-order mark on an include line",
       "\xEF\xBB\xBF[INCLUDE  x.fyl]\nA   B\n",
       "\xEF\xBB\xBF[INCLUDE  x.fyl]\nA B\n",
       {"1 byte-order-mark"}},
      {"comments of other syntaxes between definitions",
       "; Boilers\nA   B\nLonger C\n-- Pumps\nD  E\n  ;  indented\n",
       "; Boilers\nA      B\nLonger C\n-- Pumps\nD E\n  ;  indented\n",
       {"1 foreign-comment", "4 foreign-comment", "6 foreign-comment"}},
      {"each marker of another syntax",
       "/* a  b */\n* a  b\n% a  b\n' a  b\n<!-- a  b -->\n",
       "/* a  b */\n* a  b\n% a  b\n' a  b\n<!-- a  b -->\n",
       {"1 foreign-comment", "2 foreign-comment", "3 foreign-comment",
        "4 foreign-comment", "5 foreign-comment"}},
      {"a binding line that starts with one; one that binds nothing is not told of",
       "[BINDINGS]\n; P = A,B\n; Plants\nP = A,B\n",
       "[BINDINGS]\n; P = A,B\n; Plants\nP = A, B\n",
       {"2 foreign-comment"}},
      {"a carriage return inside a line, which an editor shows as a line end",
       "A   B\nC\rD   E\nLonger F\n",
       "A B\nC\rD   E\nLonger F\n",
       {"2 cr-line-end"}},
      {"a binding line with one",
       "[BINDINGS]\nP = A,\rB,C\n",
       "[BINDINGS]\nP = A,\rB,C\n",
       {"2 cr-line-end"}},
      {"a file whose lines end in carriage returns alone",
       "A  B\rLonger C\r",
       "A  B\rLonger C\r",
       {"1 cr-line-end"}},
      {"such a file whose one line is a comment", "// A\rA  B\r", "// A\rA  B\r", {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, TheGapIsTheLeastDistanceBetweenColumns) {
  fyl_fmt::Options options;
  options.gap = 3;
  ExpectFormat({"gap 3", "A B\nLonger C D\n", "A        B\nLonger   C   D\n", {}},
               options);
  options.gap = 0;  // counts as 1
  ExpectFormat({"gap 0", "A   B\n", "A B\n", {}}, options);
}

}  // namespace
