// Loading definition files: the rows each kind of line makes, and the result
// of every way a load can end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbfast.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
using Rows = std::vector<std::string>;
using fyl_test::TempDir;
using fyl_test::TestTable;

// Rows as RowText (test_support.h) gives them: the fields that differ from a
// row that only a binding made.
struct DefinitionCase {
  const char* what;
  std::string file;  // the header section; "[BINDINGS]\n" is appended
  Rows rows;
};

TEST(Load, DefinitionLines) {
  const std::string n63(63, 'N'), t63(63, 'T');
  const DefinitionCase cases[] = {
      {"two tokens take the defaults", "A FLOAT\n", {"A type=FLOAT count=-1"}},
      {"not FLOAT in this case", "A float\n", {"A type=float prec=-1 count=-1"}},
      {"one token", "A\n", {"A prec=-1 count=-1"}},
      {"all nine tokens and more",
       "A FLOAT C FALSE 10 3 u v w x y\n",
       {"A type=FLOAT class=C length=10 prec=3 count=-1 falseFlag=1 text1=u text2=v "
        "text3=w"}},
      {"a later line updates the tokens it holds",
       "A FLOAT C FALSE 10 3 u v w\nA FLOAT D\n",
       {"A type=FLOAT class=D length=10 prec=3 count=-1 text1=u text2=v text3=w"}},
      {"a later line of another type drops the precision",
       "A FLOAT C D 10 3\nA INT\n",
       {"A type=INT class=C length=10 prec=-1 count=-1"}},
      {"FALSE is exact",
       "A FLOAT C false\nB FLOAT C FALSEX\n",
       {"A type=FLOAT class=C count=-1", "B type=FLOAT class=C count=-1"}},
      {"variants are separate rows",
       "A FLOAT\nA#x INT\nA#x BOOL\n",
       {"A type=FLOAT count=-1", "A variant=#x type=BOOL prec=-1 count=-1"}},
      {"the last # splits",
       "A#x#y FLOAT\nB# FLOAT\n",
       {"A#x variant=#y type=FLOAT count=-1", "B variant=# type=FLOAT count=-1"}},
      {"an empty name defines nothing", " #x FLOAT\n", {}},
      {"whitespace only defines nothing",
       "A FLOAT\n \t \nB FLOAT\n",
       {"A type=FLOAT count=-1", "B type=FLOAT count=-1"}},
      {"a long value type spills into the next token",
       "A ABCDEFGHIJKLMNOPQRST C\n",
       {"A type=ABCDEFGHIJKLMNO class=PQRST prec=-1 count=-1"}},
      {"a number stops at its first non-digit",
       "A FLOAT C D 12abc 5 u\n",
       {"A type=FLOAT class=C length=12 count=-1"}},
      {"a long name spills into the value type",
       std::string(70, 'N') + "\n",
       {n63 + " type=NNNNNNN prec=-1 count=-1"}},
      {"widths are filled",
       n63 + " FLOAT C D 1 2 " + t63 + " " + t63 + " " + t63 + "\n",
       {n63 + " type=FLOAT class=C length=1 count=-1 text1=" + t63 + " text2=" + t63 +
        " text3=" + t63}},
      {"numbers saturate",
       "A FLOAT C D 99999999999 -99999999999\n",
       {"A type=FLOAT class=C length=2147483647 prec=-2147483648 count=-1"}},
      {"markers that are not markers are names",
       " [BINDINGS] FLOAT\n[bindings] FLOAT\n[INCLUDE]x FLOAT\n",
       {"[BINDINGS] type=FLOAT count=-1", "[bindings] type=FLOAT count=-1",
        "[INCLUDE]x type=FLOAT count=-1"}},
      {"comments and short lines",
       "// A FLOAT\n# B FLOAT\n\nC FLOAT\n",
       {"C type=FLOAT count=-1"}},
      {"include lines define nothing",
       "[INCLUDE missing.fyl] FLOAT\nA FLOAT\n",
       {"A type=FLOAT count=-1"}},
      {"CRLF lines read as LF lines",
       "A FLOAT C D 1 2 u v w\r\nB INT\r\n",
       {"A type=FLOAT class=C length=1 count=-1 text1=u text2=v text3=w",
        "B type=INT prec=-1 count=-1"}},
      {"a zero byte ends the line",
       "A FLOAT\0 C\nBB\0 FLOAT\nC\0 FLOAT\n"s,
       {"A type=FLOAT count=-1", "BB prec=-1 count=-1"}},
      {"a long comment's rest is no line",
       "//" + std::string(3000, 'x') + " A FLOAT\n",
       {}},
      {"a byte-order mark belongs to the first name",
       "\xef\xbb\xbf// A FLOAT\n",
       {"\xef\xbb\xbf// type=A class=FLOAT prec=-1 count=-1"}},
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
       {"A type=FLOAT count=-1"}},
      {"lines after the header define nothing",
       "[BINDINGS]\nA FLOAT\n[BINDINGS]\n",
       1,
       {}},
      {"the last line lacks its newline",
       "A FLOAT\n[BINDINGS]",
       1,
       {"A type=FLOAT count=-1"}},
      {"a last line of one character is short", "A FLOAT\nx", 0, {}},
      {"a line of one character is a definition",
       "x\n[BINDINGS]\n",
       1,
       {"x prec=-1 count=-1"}},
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
  EXPECT_EQ(table.Dump(), Rows{"B type=INT prec=-1 count=-1"});
  // A file without a bindings header still empties the table.
  EXPECT_EQ(table.Load("[ALL]", dir.Write("c.fyl", "C INT\n")), 0);
  EXPECT_EQ(table.Dump(), Rows{});
}

}  // namespace
