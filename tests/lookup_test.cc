// Looking names up: the dotted fallback, variants, the key's width, and the
// one row that answers every lookup.

#include <gtest/gtest.h>

#include <string>

#include "lookup/find_definition.h"
#include "test_support.h"

namespace {

using fyl_test::TestTable;

const char kFile[] =
    "N FLOAT C D 8 3 u v w\n"
    "P.Q.R INT C D 4 0 pqr\n"
    "R FLOAT C D 8 1 r\n"
    "R#v BOOL C D 1 0 rv\n"
    "A#1.B FLOAT C D 8 4 ab\n"
    "S FLOAT\n"
    "Bare\n"
    "X.Bare FLOAT C D 8 5 xbare\n"
    "[BINDINGS]\n"
    "ALL = A.N, Only.Bound\n";

TEST(Lookup, FallbackAndVariants) {
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", kFile), 1);
  struct Case {
    const char* key;
    const char* answer;
  } cases[] = {
      {"N", "FLOAT|u|v|w|3"},
      {"A.N", "FLOAT|u|v|w|3"},  // the binding's row has no value type
      {"P.Q.R", "INT|pqr|||-1"},
      {"X.Q.R", "FLOAT|r|||1"},
      {"X.R", "FLOAT|r|||1"},
      {"P.Q.R#v", "BOOL|rv|||-1"},  // every try carries #v: R#v, never R
      {"P.Q.N#v", "-"},
      {"A#1.B", "FLOAT|ab|||4"},
      {"Z.A#1.B", "FLOAT|ab|||4"},  // tried as Z.A, then A, with #1.B
      {"A#1", "-"},
      {"S", "FLOAT||||2"},
      {"Bare", "-"},  // a row without a value type
      {"Only.Bound", "-"},
      {"R.", "-"},
      {"", "-"},
      {"Q", "-"},
      {"..R", "FLOAT|r|||1"},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Find(c.key), c.answer) << c.key;
}

TEST(Lookup, OnlyTheFirst63CharactersOfTheKeyCount) {
  const std::string name(63, 'K');
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", name + " FLOAT C D 8 6 long\nK#ab FLOAT C D 8 7 cut\n"
                                           "[BINDINGS]\n"),
            1);
  EXPECT_EQ(table.Find((name + "#seven").c_str()), "FLOAT|long|||6");
  EXPECT_EQ(table.Find((std::string(58, 'J') + ".K#abc").c_str()), "FLOAT|cut|||7");
  EXPECT_EQ(table.Find(std::string(1000, 'K').c_str()), "FLOAT|long|||6");
}

TEST(Lookup, MissesAndNullKeysWriteNothing) {
  TestTable table;
  const char* sentinel = "untouched";
  const char *type = sentinel, *t1 = sentinel, *t2 = sentinel, *t3 = sentinel;
  int precision = 99;
  // No index yet: the store finds nothing.
  EXPECT_EQ(fyl::FindDefinition(table.index(), "N", &type, &t1, &t2, &t3, &precision), 0);
  ASSERT_EQ(table.LoadText("[ALL]", kFile), 1);
  EXPECT_EQ(
      fyl::FindDefinition(table.index(), "No.Such", &type, &t1, &t2, &t3, &precision), 0);
  EXPECT_EQ(fyl::FindDefinition(table.index(), nullptr, &type, &t1, &t2, &t3, &precision),
            0);
  EXPECT_EQ(type, sentinel);
  EXPECT_EQ(t1, sentinel);
  EXPECT_EQ(t3, sentinel);
  EXPECT_EQ(precision, 99);
}

TEST(Lookup, EveryLookupAnswersInTheSharedRow) {
  TestTable one, two;
  ASSERT_EQ(one.LoadText("[ALL]", kFile), 1);
  ASSERT_EQ(two.LoadText("[ALL]", "N INT C D 1 1 other\n[BINDINGS]\n"), 1);
  const char *type, *t1, *t2, *t3;
  int precision;
  ASSERT_EQ(fyl::FindDefinition(one.index(), "N", &type, &t1, &t2, &t3, &precision), 1);
  EXPECT_EQ(t1, fyl::sharedQueryRow.text1);
  EXPECT_EQ(type, fyl::sharedQueryRow.valueType);
  const char* firstText = t1;

  const char *type2, *u1, *u2, *u3;
  ASSERT_EQ(fyl::FindDefinition(two.index(), "N", &type2, &u1, &u2, &u3, &precision), 1);
  EXPECT_EQ(u1, firstText);
  EXPECT_STREQ(firstText, "other");
  EXPECT_EQ(precision, -1);

  EXPECT_EQ(
      fyl::FindDefinition(one.index(), "Missing", &type2, &u1, &u2, &u3, &precision), 0);
  EXPECT_STREQ(firstText, "") << "a miss leaves no earlier answer behind";
}

TEST(Lookup, AKeyOfDotsTriesEveryShorterName) {
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", "X FLOAT\n[BINDINGS]\n"), 1);
  EXPECT_EQ(table.Find(std::string(63, '.').c_str()), "-");
  EXPECT_EQ(table.Find((std::string(61, '.') + "X").c_str()), "FLOAT||||2");
}

}  // namespace
