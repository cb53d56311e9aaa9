// Loading definition files: the rows each kind of line makes, and the result
// of every way a load can end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbfast.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::string>;
using fyl_test::TempDir;
using fyl_test::TestTable;

// Dump form: name|variant|valueType|valueClass|length|precision|bindCount|
// falseFlag|text1|text2|text3.
struct DefinitionCase {
  const char* what;
  std::string file;  // the header section; "[BINDINGS]\n" is appended
  Rows rows;
};

TEST(Load, DefinitionLines) {
  const std::string n63(63, 'N'), t63(63, 'T');
  const DefinitionCase cases[] = {
      {"two tokens take the defaults", "A FLOAT\n", {"A||FLOAT||8|2|-1|0|||"}},
      {"not FLOAT in this case", "A float\n", {"A||float||8|-1|-1|0|||"}},
      {"one token", "A\n", {"A||||8|-1|-1|0|||"}},
      {"all nine tokens and more",
       "A FLOAT C FALSE 10 3 u v w x y\n",
       {"A||FLOAT|C|10|3|-1|1|u|v|w"}},
      {"a later line updates the tokens it holds",
       "A FLOAT C FALSE 10 3 u v w\nA FLOAT D\n",
       {"A||FLOAT|D|10|3|-1|0|u|v|w"}},
      {"a later line of another type drops the precision",
       "A FLOAT C D 10 3\nA INT\n",
       {"A||INT|C|10|-1|-1|0|||"}},
      {"FALSE is exact",
       "A FLOAT C false\nB FLOAT C FALSEX\n",
       {"A||FLOAT|C|8|2|-1|0|||", "B||FLOAT|C|8|2|-1|0|||"}},
      {"variants are separate rows",
       "A FLOAT\nA#x INT\nA#x BOOL\n",
       {"A||FLOAT||8|2|-1|0|||", "A|#x|BOOL||8|-1|-1|0|||"}},
      {"the last # splits",
       "A#x#y FLOAT\nB# FLOAT\n",
       {"A#x|#y|FLOAT||8|2|-1|0|||", "B|#|FLOAT||8|2|-1|0|||"}},
      {"an empty name defines nothing", " #x FLOAT\n", {}},
      {"whitespace only defines nothing",
       "A FLOAT\n \t \nB FLOAT\n",
       {"A||FLOAT||8|2|-1|0|||", "B||FLOAT||8|2|-1|0|||"}},
      {"a long value type spills into the next token",
       "A ABCDEFGHIJKLMNOPQRST C\n",
       {"A||ABCDEFGHIJKLMNO|PQRST|8|-1|-1|0|||"}},
      {"a number stops at its first non-digit",
       "A FLOAT C D 12abc 5 u\n",
       {"A||FLOAT|C|12|2|-1|0|||"}},
      {"a long name spills into the value type",
       std::string(70, 'N') + "\n",
       {n63 + "||NNNNNNN||8|-1|-1|0|||"}},
      {"widths are filled",
       n63 + " FLOAT C D 1 2 " + t63 + " " + t63 + " " + t63 + "\n",
       {n63 + "||FLOAT|C|1|2|-1|0|" + t63 + "|" + t63 + "|" + t63}},
      {"numbers saturate",
       "A FLOAT C D 99999999999 -99999999999\n",
       {"A||FLOAT|C|2147483647|-2147483648|-1|0|||"}},
      {"markers that are not markers are names",
       " [BINDINGS] FLOAT\n[bindings] FLOAT\n[INCLUDE]x FLOAT\n",
       {"[BINDINGS]||FLOAT||8|2|-1|0|||", "[bindings]||FLOAT||8|2|-1|0|||",
        "[INCLUDE]x||FLOAT||8|2|-1|0|||"}},
      {"comments and short lines",
       "// A FLOAT\n# B FLOAT\n\nC FLOAT\n",
       {"C||FLOAT||8|2|-1|0|||"}},
      {"include lines define nothing",
       "[INCLUDE missing.fyl] FLOAT\nA FLOAT\n",
       {"A||FLOAT||8|2|-1|0|||"}},
      {"CRLF lines read as LF lines",
       "A FLOAT C D 1 2 u v w\r\nB INT\r\n",
       {"A||FLOAT|C|1|2|-1|0|u|v|w", "B||INT||8|-1|-1|0|||"}},
      {"a zero byte ends the line",
       std::string("A FLOAT\0 C\nBB\0 FLOAT\nC\0 FLOAT\n", 30),
       {"A||FLOAT||8|2|-1|0|||", "BB||||8|-1|-1|0|||"}},
      {"a long comment's rest is no line",
       "//" + std::string(3000, 'x') + " A FLOAT\n",
       {}},
      {"a byte-order mark belongs to the first name",
       "\xef\xbb\xbf// A FLOAT\n",
       {"\xef\xbb\xbf//||A|FLOAT|8|-1|-1|0|||"}},
  };
  for (const DefinitionCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.LoadText("[ALL]", c.file + "[BINDINGS]\n"), 1);
    EXPECT_EQ(table.Dump(), c.rows);
  }
}

TEST(Load, SectionsOfTheFile) {
  struct Case {
    const char* what;
    std::string file;
    int result;
    Rows rows;
  } cases[] = {
      {"an empty file", "", 0, {}},
      {"no bindings header", "A FLOAT\nB FLOAT\n", 0, {}},
      {"the header in a comment only", "A FLOAT\n//[BINDINGS]\n", 0, {}},
      {"only the header", "[BINDINGS]\n", 1, {}},
      {"text after the header is ignored",
       "A FLOAT\n[BINDINGS] x y\n",
       1,
       {"A||FLOAT||8|2|-1|0|||"}},
      {"lines after the header define nothing",
       "[BINDINGS]\nA FLOAT\n[BINDINGS]\n",
       1,
       {}},
      {"the last line lacks its newline",
       "A FLOAT\n[BINDINGS]",
       1,
       {"A||FLOAT||8|2|-1|0|||"}},
      {"a last line of one character is short", "A FLOAT\nx", 0, {}},
      {"a line of one character is a definition",
       "x\n[BINDINGS]\n",
       1,
       {"x||||8|-1|-1|0|||"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.LoadText("[ALL]", c.file), c.result);
    EXPECT_EQ(table.Dump(), c.rows);
  }
}

TEST(Load, AFileThatCannotBeReadLeavesTheTableAsItWas) {
  TempDir dir;
  std::string good = dir.Write("good.fyl", "A FLOAT\n[BINDINGS]\n");
  const std::string unreadable[] = {dir.PathOf("missing.fyl"), dir.path()};
  for (const std::string& path : unreadable) {
    TestTable fresh;
    EXPECT_EQ(fresh.Load("[ALL]", path), 0);
    EXPECT_EQ(fresh.table(), nullptr) << "no store call for a new object";

    TestTable loaded;
    ASSERT_EQ(loaded.Load("[ALL]", good), 1);
    EXPECT_EQ(loaded.Load("[ALL]", path), 0);
    EXPECT_EQ(loaded.Find("A"), "FLOAT||||2") << path;
  }
  fyl::DefinitionTable table;
  EXPECT_FALSE(table.Load("[ALL]", nullptr));
  EXPECT_EQ(table.table(), nullptr);
}

TEST(Load, ALaterLoadStartsFromAnEmptyTableWithTheSameIndex) {
  TempDir dir;
  TestTable table;
  ASSERT_EQ(table.Load("[ALL]", dir.Write("a.fyl", "A FLOAT\n[BINDINGS]\n")), 1);
  void* index = table.index();
  ASSERT_EQ(table.Load("[ALL]", dir.Write("b.fyl", "B INT\n[BINDINGS]\n")), 1);
  EXPECT_EQ(table.index(), index);
  EXPECT_EQ(table.Dump(), Rows{"B||INT||8|-1|-1|0|||"});
  // A file without a bindings header still empties the table.
  EXPECT_EQ(table.Load("[ALL]", dir.Write("c.fyl", "C INT\n")), 0);
  EXPECT_EQ(table.Dump(), Rows{});
}

}  // namespace
