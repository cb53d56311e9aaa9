// The bindings section: which rows bound names get, their bindCount under
// the filter list, and the filter list itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reader/filter.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::string>;
using fyl_test::TestTable;

// A list as a load prepares it, once, for any number of binding names.
class Prepared {
 public:
  explicit Prepared(const std::string& list) : copy_(fyl::CopyFilterList(list.c_str())) {}
  ~Prepared() { fyl::FreeFilterList(copy_); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  bool ok() const { return copy_ != nullptr; }
  int Matches(const std::string& binding) const {
    return fyl::MatchesFilter(binding.c_str(), copy_);
  }
  size_t Steps() const { return fyl::FilterStepsForTesting(copy_); }

 private:
  fyl::FilterList* copy_;
};

int Matches(const std::string& binding, const std::string& list) {
  return Prepared(list).Matches(binding);
}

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
    EXPECT_EQ(Matches(c.binding, c.list), c.passes)
        << "\"" << c.binding << "\" in \"" << c.list << "\"";
  }
  const std::string n63(63, 'N');
  EXPECT_EQ(Matches(n63, "A " + n63 + " B"), 1);
  EXPECT_EQ(Matches(n63, "A " + n63 + "N B"), 0) << "a long token is compared whole";
  EXPECT_EQ(Matches("B", "A " + n63 + "NB"), 0)
      << "no part of a long token is read as a token of its own";
  EXPECT_EQ(fyl::MatchesFilter("ALL", nullptr), 1) << "no copy is the empty list";
  EXPECT_EQ(fyl::MatchesFilter("X", nullptr), 0);
}

// The walk the filter list had before it was split once per load: obviously
// right, and as slow as the list is long.
int WalkFilter(const char* bindingName, const char* filterList) {
  auto isSeparator = [](char c) { return c == ' ' || c == '\x01'; };
  if (strcmp(bindingName, "ALL") == 0) return 1;
  if (filterList[0] == '\0') return 0;
  if (strcmp(bindingName, filterList) == 0) return 1;
  size_t nameLength = strlen(bindingName);
  const char* p = filterList;
  while (*p != '\0') {
    while (isSeparator(*p)) ++p;
    const char* token = p;
    while (*p != '\0' && !isSeparator(*p)) ++p;
    size_t length = (size_t)(p - token);
    if (length > 0 && length == nameLength && memcmp(token, bindingName, length) == 0) {
      return 1;
    }
  }
  return 0;
}

// Lists drawn from each family's tokens and separators, in runs of one to
// three, sometimes at the ends; every list is asked about the family's
// tokens, its own tokens and pieces of itself.
TEST(Filter, AgreesWithTheWalkOfTheList) {
  const std::string t62(62, 'T'), t63(63, 'T'), t64(64, 'T'), t200(200, 'T');
  struct Family {
    const char* what;
    std::vector<std::string> tokens;
    const char* separators;
    int maxTokens;
  } families[] = {
      {"prefixes of each other", {"A", "AB", "ABC", "ABCD", "B", "BA", "b"}, " ", 6},
      {"ALL and its neighbours",
       {"ALL", "[ALL]", "ALL]", "[ALL", "all", "AL", "ALLL"},
       " \x01",
       5},
      {"one-character tokens", {"A", "B", "C", "D"}, "\x01 ", 8},
      {"odd bytes", {"\xff", "\x02", "\t", "\xc3\xa9", "A\tB", "\r\n"}, " \x01", 5},
      {"long tokens", {t62, t63, t64, t63 + "U", t200, "T", "TT"}, " \x01", 4},
      {"many tokens, shared buckets", {}, " \x01", 400},
  };
  std::mt19937 random(20240611);
  for (int i = 0; i < 300; ++i) {
    families[5].tokens.push_back("K" + std::to_string(random() % 1000));
  }
  auto pick = [&random](size_t n) { return (size_t)(random() % n); };
  for (const Family& family : families) {
    SCOPED_TRACE(family.what);
    const std::string separators = family.separators;
    for (int round = 0; round < 300; ++round) {
      std::string list;
      std::vector<std::string> names = family.tokens;
      names.insert(names.end(), {"", "ALL", " ", "\x01", "A B",
                                 "A\x01"
                                 "B"});
      auto separate = [&] {
        for (size_t n = 1 + pick(3) * pick(2); n > 0; --n) {
          list += separators[pick(separators.size())];
        }
      };
      if (pick(4) == 0) separate();
      size_t count = pick((size_t)family.maxTokens + 1);
      for (size_t t = 0; t < count; ++t) {
        if (t > 0) separate();
        list += family.tokens[pick(family.tokens.size())];
      }
      if (pick(4) == 0) separate();
      names.push_back(list);
      for (int piece = 0; piece < 8 && !list.empty(); ++piece) {
        size_t from = pick(list.size());
        names.push_back(list.substr(from, 1 + pick(list.size() - from)));
      }

      Prepared prepared(list);
      ASSERT_TRUE(prepared.ok());
      for (const std::string& name : names) {
        ASSERT_EQ(prepared.Matches(name), WalkFilter(name.c_str(), list.c_str()))
            << "\"" << name << "\" in \"" << list << "\"";
      }
    }
  }
}

// "T0000000 T0000001\x01T0000002 ..." up to `bytes` long.
std::string DistinctTokens(size_t bytes) {
  std::string list;
  char token[16];
  for (int i = 0; list.size() + 9 <= bytes; ++i) {
    std::snprintf(token, sizeof token, "T%07d", i);
    if (i > 0) list += (i % 2 != 0) ? ' ' : '\x01';
    list += token;
  }
  return list;
}

// The steps the matcher takes for `names` against `list`, once prepared.
size_t LookupSteps(const std::string& list, const std::vector<std::string>& names) {
  Prepared prepared(list);
  size_t before = prepared.Steps();
  for (const std::string& name : names) prepared.Matches(name);
  return prepared.Steps() - before;
}

TEST(Filter, ABindingLineCostsTheSameWhateverTheListsLength) {
  std::vector<std::string> names;
  char name[16];
  for (int i = 0; i < 1000; ++i) {
    // half of them in both lists below, half in neither
    std::snprintf(name, sizeof name, i % 2 == 0 ? "T%07d" : "N%07d", i % 100);
    names.push_back(name);
  }
  size_t kilobyte = LookupSteps(DistinctTokens(1 << 10), names);
  size_t megabyte = LookupSteps(DistinctTokens(1 << 20), names);
  EXPECT_LE(megabyte, kilobyte + kilobyte / 2)
      << "a 1 KB list: " << kilobyte << " steps, a 1 MB list: " << megabyte;
  EXPECT_LE(kilobyte, names.size() * 4 * 9) << "a few passes over each name";
}

// Twice the list and twice the binding lines cost about twice the steps,
// preparation included, whatever the list is made of.
TEST(Filter, TwiceTheInputCostsTwiceTheWork) {
  struct Shape {
    const char* what;
    std::string (*list)(size_t bytes);
  } shapes[] = {
      {"distinct tokens", DistinctTokens},
      {"one token repeated",
       [](size_t bytes) {
         std::string list;
         while (list.size() + 3 <= bytes) list += "G \x01";
         return list;
       }},
      {"two tokens in turn",
       [](size_t bytes) {
         std::string list;
         while (list.size() + 6 <= bytes) list += "AB CD ";
         return list;
       }},
      {"one-character tokens",
       [](size_t bytes) {
         std::string list;
         for (size_t i = 0; list.size() + 2 <= bytes; ++i) {
           list += (char)('!' + i % 90);
           list += ' ';
         }
         return list;
       }},
      {"a long shared prefix",
       [](size_t bytes) {
         std::string list;
         char token[80];
         for (int i = 0; list.size() + 66 <= bytes; ++i) {
           std::snprintf(token, sizeof token, "%s%05d ", std::string(60, 'P').c_str(), i);
           list += token;
         }
         return list;
       }},
      {"one token as long as the list",
       [](size_t bytes) { return std::string(bytes, 'L'); }},
  };
  auto work = [](const Shape& shape, size_t bytes, size_t lines) {
    Prepared prepared(shape.list(bytes));
    char name[80];
    for (size_t i = 0; i < lines; ++i) {
      std::snprintf(name, sizeof name, i % 3 == 0 ? "T%07d" : "P%062d", (int)i);
      prepared.Matches(name);
    }
    return prepared.Steps();
  };
  for (const Shape& shape : shapes) {
    size_t once = work(shape, 64 << 10, 20000);
    size_t twice = work(shape, 128 << 10, 40000);
    EXPECT_LE(twice, once * 2 + once / 10)
        << shape.what << ": " << once << " steps, then " << twice;
  }
}

// Rows as RowText gives them: a row that only a binding made shows its
// bindCount alone, as count=, and only when it is not 0.
struct BindingCase {
  const char* what;
  const char* filter;
  std::string bindings;  // the lines after "[BINDINGS]"
  Rows rows;
};

void ExpectRows(const std::vector<BindingCase>& cases) {
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.LoadText(c.filter, "[BINDINGS]\n" + c.bindings), 1);
    EXPECT_EQ(table.Dump(), c.rows);
  }
}

TEST(Bindings, RowsAndCounts) {
  const std::vector<BindingCase> cases = {
      {"a passing binding", "B", "B = X\n", {"X"}},
      {"a failing binding", "B", "C = X\n", {"X count=-1"}},
      {"passing twice counts", "B", "B = X\nB = X\n", {"X count=1"}},
      {"failing then passing", "B", "C = X\nB = X\n", {"X"}},
      {"passing then failing", "B", "B = X\nC = X\n", {"X"}},
      {"one line naming X twice", "B", "B = X, X\n", {"X count=1"}},
      {"variants are rows", "B", "B = X, X#v\n", {"X", "X variant=#v"}},
      {"ALL passes the empty list", "", "ALL = X\nB = Y\n", {"X", "Y count=-1"}},
      {"null filter reads nothing", nullptr, "ALL = X\n", {}},
      {"the name keeps leading blanks", "B", "  B =X\n", {"X count=-1"}},
      {"trailing whitespace is trimmed", "B", "B \t = X \t\n", {"X"}},
      {"quoted items are passed over", "B", "B = X, \"Q\", Y\n", {"X", "Y"}},
      {"a blank inside the quote binds", "B", "B = X, \" Q\", Y\n", {"X", "Q", "Y"}},
      {"a quoted text is passed over whole", "B", "B = X, \"Q, R\", Y\n", {"X", "Y"}},
      {"a list that starts with a quote", "B", "B = \"X\", Y\n", {}},
      {"a list that starts with a comma", "B", "B = , Y\n", {}},
      {"a bare variant is passed over", "B", "B = X, #v, Y\n", {"X", "Y"}},
      {"brackets are stripped before the variant",
       "B",
       "B = A[1]#v, P[x].Q\n",
       {"A variant=#v", "P.Q"}},
      {"a # inside brackets splits there", "B", "B = A[x#y].B\n", {"A variant=#y].B"}},
      {"nothing after the =", "B", "B =\nB =   \n= X\nno equals\n", {}},
      {"comments and short lines", "B", "// B = X\n# B = Y\n\nZ\n", {}},
      {"markers mean nothing here",
       "B",
       "[BINDINGS]=X\n[INCLUDE y]=Y\n",
       {"X count=-1", "Y count=-1"}},
      {"the last line keeps its last character", "B", "B = XY", {"XY"}},
      {"CRLF lines", "B", "B = X\r\nB = X, Y\r\n", {"X count=1", "Y"}},
  };
  ExpectRows(cases);
}

TEST(Bindings, OverLongNamesAndItems) {
  const std::string n63(63, 'N'), n64(64, 'N');
  const std::vector<BindingCase> cases = {
      {"an item of 63 characters binds", "B", "B = " + n63 + "\n", {n63 + ""}},
      {"an item of 64 characters is passed over", "B", "B = " + n64 + ", Y\n", {"Y"}},
      {"a binding name of 64 characters fails",
       n64.c_str(),
       n64 + "=X\n",
       {"X count=-1"}},
      {"a binding name of 63 characters passes", n63.c_str(), n63 + "=X\n", {"X"}},
  };
  ExpectRows(cases);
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
  EXPECT_EQ(table.Dump(),
            (Rows{"A.N", "N type=FLOAT class=C prec=3 text1=u text2=v text3=w",
                  "X variant=#v type=INT prec=-1"}));
  EXPECT_EQ(table.Find("A.N"), "FLOAT|u|v|w|3");
}

TEST(Bindings, TheListAllPassesOnlyAllAndItself) {
  // LoadDefinitions(path) loads with this list.
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", "[BINDINGS]\nALL = A\n[ALL] = B\nPLANT = C\n"), 1);
  EXPECT_EQ(table.Dump(), (Rows{"A", "B", "C count=-1"}));
}

}  // namespace
