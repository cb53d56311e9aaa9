// The bindings section: which rows bound names get, their bindCount under
// the filter list, and the filter list itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/filter.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::string>;
using fyl_test::TestTable;

TEST(Filter, MatchesEveryTokenOfTheList) {
  struct Case {
    const char* binding;
    const char* list;
    int passes;
  } cases[] = {
      {"ALL", "", 1},
      {"ALL", "X Y", 1},
      {"X", "", 0},
      {"AB", "AB CD", 1},
      {"CD", "AB CD", 1},
      {"AB CD", "AB CD", 1},
      {"ABCD", "AB CD", 0},
      {"CD",
       "AB\x01"
       "CD",
       1},
      {"C", "AB C", 1},
      {"C", "C", 1},
      {"CD", "AB  CD", 1},
      {"CD", " CD", 1},
      {"CD", "CD ", 1},
      {"CD",
       "\x01\x01"
       "CD\x01",
       1},
      {"B", "AB", 0},
      {"ab", "AB", 0},
      {"ALL", "ALL", 1},
      {"X", "ALL", 0},
      {"[ALL]", "[ALL]", 1},
      {"PLANT", "[ALL]", 0},
      {"X", "   ", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fyl::MatchesFilter(c.binding, c.list), c.passes)
        << "\"" << c.binding << "\" in \"" << c.list << "\"";
  }
  const std::string n63(63, 'N');
  EXPECT_EQ(fyl::MatchesFilter(n63.c_str(), ("A " + n63 + " B").c_str()), 1);
  EXPECT_EQ(fyl::MatchesFilter(n63.c_str(), ("A " + n63 + "N B").c_str()), 0)
      << "a long token is compared whole";
  EXPECT_EQ(fyl::MatchesFilter("B", ("A " + n63 + "NB").c_str()), 0)
      << "no part of a long token is read as a token of its own";
}

// bindCount is the 7th field of the dump: name|variant|valueType|valueClass|
// length|precision|bindCount|falseFlag|text1|text2|text3.
struct BindingCase {
  const char* what;
  const char* filter;
  std::string bindings;  // the lines after "[BINDINGS]"
  Rows rows;
};

TEST(Bindings, RowsAndCounts) {
  const BindingCase cases[] = {
      {"a passing binding", "B", "B = X\n", {"X||||8|2|0|0|||"}},
      {"a failing binding", "B", "C = X\n", {"X||||8|2|-1|0|||"}},
      {"passing twice counts", "B", "B = X\nB = X\n", {"X||||8|2|1|0|||"}},
      {"failing then passing", "B", "C = X\nB = X\n", {"X||||8|2|0|0|||"}},
      {"passing then failing", "B", "B = X\nC = X\n", {"X||||8|2|0|0|||"}},
      {"one line naming X twice", "B", "B = X, X\n", {"X||||8|2|1|0|||"}},
      {"variants are rows",
       "B",
       "B = X, X#v\n",
       {"X||||8|2|0|0|||", "X|#v|||8|2|0|0|||"}},
      {"ALL passes the empty list",
       "",
       "ALL = X\nB = Y\n",
       {"X||||8|2|0|0|||", "Y||||8|2|-1|0|||"}},
      {"null filter reads nothing", nullptr, "ALL = X\n", {}},
      {"the name keeps leading blanks", "B", "  B =X\n", {"X||||8|2|-1|0|||"}},
      {"trailing whitespace is trimmed", "B", "B \t = X \t\n", {"X||||8|2|0|0|||"}},
      {"quoted items are passed over",
       "B",
       "B = X, \"Q\", Y\n",
       {"X||||8|2|0|0|||", "Y||||8|2|0|0|||"}},
      {"a blank inside the quote binds",
       "B",
       "B = X, \" Q\", Y\n",
       {"X||||8|2|0|0|||", "Q||||8|2|0|0|||", "Y||||8|2|0|0|||"}},
      {"a quoted text is passed over whole",
       "B",
       "B = X, \"Q, R\", Y\n",
       {"X||||8|2|0|0|||", "Y||||8|2|0|0|||"}},
      {"a list that starts with a quote", "B", "B = \"X\", Y\n", {}},
      {"a list that starts with a comma", "B", "B = , Y\n", {}},
      {"a bare variant is passed over",
       "B",
       "B = X, #v, Y\n",
       {"X||||8|2|0|0|||", "Y||||8|2|0|0|||"}},
      {"brackets are stripped before the variant",
       "B",
       "B = A[1]#v, P[x].Q\n",
       {"A|#v|||8|2|0|0|||", "P.Q||||8|2|0|0|||"}},
      {"a # inside brackets splits there",
       "B",
       "B = A[x#y].B\n",
       {"A|#y].B|||8|2|0|0|||"}},
      {"nothing after the =", "B", "B =\nB =   \n= X\nno equals\n", {}},
      {"comments and short lines", "B", "// B = X\n# B = Y\n\nZ\n", {}},
      {"markers mean nothing here",
       "B",
       "[BINDINGS]=X\n[INCLUDE y]=Y\n",
       {"X||||8|2|-1|0|||", "Y||||8|2|-1|0|||"}},
      {"the last line keeps its last character", "B", "B = XY", {"XY||||8|2|0|0|||"}},
      {"CRLF lines",
       "B",
       "B = X\r\nB = X, Y\r\n",
       {"X||||8|2|1|0|||", "Y||||8|2|0|0|||"}},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.LoadText(c.filter, "[BINDINGS]\n" + c.bindings), 1);
    EXPECT_EQ(table.Dump(), c.rows);
  }
}

TEST(Bindings, OverLongNamesAndItems) {
  const std::string n63(63, 'N'), n64(64, 'N');
  const BindingCase cases[] = {
      {"an item of 63 characters binds",
       "B",
       "B = " + n63 + "\n",
       {n63 + "||||8|2|0|0|||"}},
      {"an item of 64 characters is passed over",
       "B",
       "B = " + n64 + ", Y\n",
       {"Y||||8|2|0|0|||"}},
      {"a binding name of 64 characters fails",
       n64.c_str(),
       n64 + "=X\n",
       {"X||||8|2|-1|0|||"}},
      {"a binding name of 63 characters passes",
       n63.c_str(),
       n63 + "=X\n",
       {"X||||8|2|0|0|||"}},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.LoadText(c.filter, "[BINDINGS]\n" + c.bindings), 1);
    EXPECT_EQ(table.Dump(), c.rows);
  }
}

TEST(Bindings, MeetDefinitions) {
  TestTable table;
  ASSERT_EQ(table.LoadText("B",
                           "N FLOAT C D 8 3 u v w\n"
                           "X#v INT\n"
                           "[BINDINGS]\n"
                           "B = A.N, N, X#v\n"
                           "C = N\n"),
            1);
  // The bindings pass runs before the definitions pass: the rows it made are
  // updated by the definitions and keep their counts; rows the definitions
  // pass makes start at -1.
  EXPECT_EQ(table.Dump(), (Rows{"A.N||||8|2|0|0|||", "N||FLOAT|C|8|3|0|0|u|v|w",
                                "X|#v|INT||8|-1|0|0|||"}));
  EXPECT_EQ(table.Find("A.N"), "FLOAT|u|v|w|3");
}

TEST(Bindings, TheListAllPassesOnlyAllAndItself) {
  // LoadDefinitions(path) loads with this list.
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", "[BINDINGS]\nALL = A\n[ALL] = B\nPLANT = C\n"), 1);
  EXPECT_EQ(table.Dump(),
            (Rows{"A||||8|2|0|0|||", "B||||8|2|0|0|||", "C||||8|2|-1|0|||"}));
}

}  // namespace
