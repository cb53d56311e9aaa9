// The store's tests of insert and select: what a key is, how keys compare,
// and what an insert right after a missed select must still see.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>

#include "client_table.h"

namespace dbfast_test {
namespace {

TEST_F(ClientTable, SelectReturnsTheWholeStoredRowZeroPadded) {
  const ClientRow row = client_row("pkg.module.Function", "v2", 42, "some text");
  ASSERT_TRUE(insert(row));
  ClientRow found;
  ASSERT_TRUE(find("pkg.module.Function", "v2", &found));
  EXPECT_TRUE(same_row(found, stored_form(row)));
  ClientRow at;
  ASSERT_EQ(dbf_rowat(table_, 0, &at), 0);
  EXPECT_TRUE(same_row(at, stored_form(row)));
}

TEST_F(ClientTable, MissLeavesTheBufferUntouched) {
  ASSERT_TRUE(insert(client_row("present")));
  ClientRow query = client_query("absent");
  const ClientRow before = query;
  EXPECT_NE(dbf_select(index_, &query), 0);
  EXPECT_TRUE(same_row(query, before));
}

TEST_F(ClientTable, KeyTextsCompareByteForByteUpToTheirTerminator) {
  const std::string longest(63, 'L');
  ASSERT_TRUE(insert(client_row("Alpha", "", 1)));
  ASSERT_TRUE(insert(client_row("Alpha", "x", 2)));
  ASSERT_TRUE(insert(client_row(longest, "", 3)));
  ASSERT_TRUE(insert(client_row("\xC3\xA9t\xC3\xA9", "", 4)));
  const struct {
    std::string name, variant;
    int32_t line;  // 0: not found
  } cases[] = {
      {"Alpha", "", 1},
      {"Alpha", "x", 2},
      {"alpha", "", 0},
      {"ALPHA", "", 0},
      {"Alph", "", 0},
      {"Alphaa", "", 0},
      {"Alpha", "X", 0},
      {"Alpha", "xx", 0},
      {longest, "", 3},
      {longest.substr(1), "", 0},
      {"\xC3\xA9t\xC3\xA9", "", 4},
      {"\xC3\xA9t\xC3\xA8", "", 0},
  };
  for (const auto& c : cases) {
    ClientRow found;
    EXPECT_EQ(find(c.name, c.variant, &found), c.line != 0) << c.name << "/" << c.variant;
    if (c.line != 0) {
      EXPECT_EQ(found.line, c.line) << c.name;
    }
  }
}

// Each pair was found by search to agree in the 32 hash bits that an index
// keeps of a key, so only comparing the texts tells them apart: a prefix and
// its extension, and texts of one length that differ in their first, middle
// or last 8 bytes only. (Under another hash they are merely more keys.)
TEST_F(ClientTable, KeysThatShareTheirHashStillDiffer) {
  const std::pair<std::string, std::string> pairs[] = {
      {"p.002f3e6638", "p.002f3e6638x"},
      {"00076159.key.beg", "50122022.key.beg"},
      {"key.mid.00016775.tail.08", "key.mid.50064527.tail.08"},
      {"key.end.00028530", "key.end.50046634"},
  };
  int32_t line = 0;
  for (const auto& pair : pairs) {
    for (const bool first_stored_first : {true, false}) {
      ASSERT_EQ(dbf_cleartable(table_), 0);
      const std::string& stored = first_stored_first ? pair.first : pair.second;
      const std::string& other = first_stored_first ? pair.second : pair.first;
      ASSERT_TRUE(insert(client_row(stored, "", ++line)));
      ClientRow found;
      EXPECT_FALSE(find(other, "", &found)) << other << " found as " << stored;
      ASSERT_TRUE(insert(client_row(other, "", ++line))) << other;
      ASSERT_TRUE(find(other, "", &found));
      EXPECT_EQ(found.line, line);
      ASSERT_TRUE(find(stored, "", &found));
      EXPECT_EQ(found.line, line - 1);
    }
  }
}

// The same for the general index, which hashes its key a word at a time
// (here a text column of 40 bytes, no whole number of chunks, with and
// without an integer): texts of 3, 7, 16 and 24 bytes that differ where
// their comparison looks first, next or last, a prefix and its extension,
// and integers beside a text. Found by search as the pairs above.
TEST(DbfastKeys, KeysThatShareTheirHashStillDifferInTheGeneralIndex) {
  const int32_t columns[] = {DBF_KIND_TEXT, 40, DBF_KIND_INT, 0,
                             DBF_KIND_TEXT, 8,  DBF_KIND_END, 0};
  const int32_t by_text[] = {0, -1};
  const int32_t by_both[] = {1, 0, -1};
  struct Row {
    char text[40];
    int32_t number;
    char payload[8];
  };
  // Junk after each text's terminator, which the store must not compare.
  auto make_row = [](const std::string& text, int32_t number, const char* payload) {
    Row row;
    memset(&row, '~', sizeof row);
    memcpy(row.text, text.c_str(), text.size() + 1);
    row.number = number;
    memcpy(row.payload, payload, strlen(payload) + 1);
    return row;
  };
  const struct {
    const int32_t* key;
    std::string first, second;
    int32_t first_number, second_number;
  } pairs[] = {
      {by_text, "\xA4\x8E\x03", "C\xB4\x07", 0, 0},
      {by_text, "\x93qT", "\x93\x84z", 0, 0},
      {by_text, "k0a9f1z", "k18bbbz", 0, 0},
      {by_text, "keyz\x1Asg",
       "keyz\xB8"
       "F~",
       0, 0},
      {by_text, "00016bfd.key.beg", "0001dc18.key.beg", 0, 0},
      {by_text, "key.end.00013042", "key.end.0002d604", 0, 0},
      {by_text, "key.mid.000162de.tail.08", "key.mid.0001cb0a.tail.08", 0, 0},
      {by_text, "p.key", "p.key079bd8c63", 0, 0},
      {by_both, "pair", "pair", 1014563954, -960568280},
  };
  for (const auto& pair : pairs) {
    for (const bool first_stored_first : {true, false}) {
      SCOPED_TRACE(pair.first +
                   (first_stored_first ? ", stored first" : ", stored second"));
      void* table = dbf_createtable(kTableOptions, columns);
      void* index = dbf_createindex(table, kIndexOptions, pair.key);
      ASSERT_NE(index, nullptr);
      const Row a = make_row(pair.first, pair.first_number, "first");
      const Row b = make_row(pair.second, pair.second_number, "second");
      const Row& stored = first_stored_first ? a : b;
      const Row& other = first_stored_first ? b : a;
      ASSERT_EQ(dbf_insert(table, &stored), 0);
      Row query = other;
      EXPECT_NE(dbf_select(index, &query), 0);
      ASSERT_EQ(dbf_insert(table, &other), 0);
      for (const Row* row : {&stored, &other}) {
        query = *row;
        memset(query.payload, 0, sizeof query.payload);
        ASSERT_EQ(dbf_select(index, &query), 0);
        EXPECT_STREQ(query.payload, row->payload);
      }
      dbf_droptable(table);
    }
  }
}

// A text that fills its column has no terminator; all its bytes count.
TEST(DbfastKeys, FullTextColumnCountsEveryByte) {
  const int32_t columns[] = {DBF_KIND_TEXT, 8, DBF_KIND_INT, 0, DBF_KIND_END, 0};
  const int32_t key[] = {0, -1};
  void* table = dbf_createtable(kTableOptions, columns);
  void* index = dbf_createindex(table, kIndexOptions, key);
  ASSERT_NE(index, nullptr);
  struct Row {
    char text[8];
    int32_t value;
  };
  const Row rows[] = {{{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 1},
                      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}, 2},
                      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'I'}, 3}};
  for (const Row& row : rows) ASSERT_EQ(dbf_insert(table, &row), 0);
  for (const Row& row : rows) {
    Row found = row;
    found.value = 0;
    ASSERT_EQ(dbf_select(index, &found), 0);
    EXPECT_EQ(found.value, row.value);
    EXPECT_EQ(memcmp(found.text, row.text, 8), 0);
  }
  dbf_droptable(table);
}

TEST(DbfastKeys, IntegerKeysCompareByValue) {
  const int32_t columns[] = {DBF_KIND_TEXT, 8, DBF_KIND_INT, 0,
                             DBF_KIND_INT,  0, DBF_KIND_END, 0};
  const int32_t key[] = {2, -1};
  const int32_t compound[] = {1, 0, -1};  // integer and text
  void* table = dbf_createtable(kTableOptions, columns);
  void* by_value = dbf_createindex(table, kIndexOptions, key);
  void* by_pair = dbf_createindex(table, kIndexOptions, compound);
  ASSERT_NE(by_pair, nullptr);
  struct Row {
    char text[8];
    int32_t group;
    int32_t value;
  };
  const int32_t values[] = {0, 1, -1, INT32_MIN, INT32_MAX, 256, 65536, -256};
  int32_t i = 0;
  for (int32_t value : values) {
    Row row = {{'t', char('0' + i % 2), 0}, i / 2, value};
    ASSERT_EQ(dbf_insert(table, &row), 0) << value;
    ++i;
  }
  i = 0;
  for (int32_t value : values) {
    Row found = {{'?'}, -5, value};
    ASSERT_EQ(dbf_select(by_value, &found), 0) << value;
    EXPECT_EQ(found.group, i / 2);
    Row pair = {{'t', char('0' + i % 2), 0}, i / 2, 12345};
    ASSERT_EQ(dbf_select(by_pair, &pair), 0) << value;
    EXPECT_EQ(pair.value, value);
    ++i;
  }
  Row absent = {{'t'}, 0, 2};
  EXPECT_NE(dbf_select(by_value, &absent), 0);
  Row wrong_group = {{'t', '0', 0}, 99, 0};
  EXPECT_NE(dbf_select(by_pair, &wrong_group), 0);
  dbf_droptable(table);
}

TEST_F(ClientTable, InsertRefusesAKeyAlreadyHeld) {
  ASSERT_TRUE(insert(client_row("dup", "", 1)));
  EXPECT_FALSE(insert(client_row("dup", "", 2)));  // same key, other payload
  ClientRow junk_after_nul = client_row("dup", "", 3);
  memset(junk_after_nul.name + 4, 'z', 60);  // junk is not key
  junk_after_nul.name[3] = '\0';
  EXPECT_FALSE(insert(junk_after_nul));
  EXPECT_TRUE(insert(client_row("dup", "v", 4)));  // variant is key
  EXPECT_EQ(dbf_rowcount(table_), 2);
  ClientRow found;
  ASSERT_TRUE(find("dup", "", &found));
  EXPECT_EQ(found.line, 1);
}

// An insert right after a select that missed its key may take the miss's
// probe; whatever came in between must still count.
TEST_F(ClientTable, InsertsAfterAMissSeeEverythingInBetween) {
  void* by_line = dbf_createindex(table_, kIndexOptions, kLineKey);
  ASSERT_NE(by_line, nullptr);
  ClientRow found;
  // The same key: stored once, refused the second time.
  EXPECT_FALSE(find("alpha", "", &found));
  ASSERT_TRUE(insert(client_row("alpha", "", 1)));
  EXPECT_FALSE(insert(client_row("alpha", "", 2)));

  // Another key than the one missed.
  EXPECT_FALSE(find("beta", "", &found));
  ASSERT_TRUE(insert(client_row("gamma", "", 3)));
  ASSERT_TRUE(insert(client_row("beta", "", 4)));
  EXPECT_FALSE(insert(client_row("gamma", "", 5)));

  // A key that differs only past the missed one's end, or in its variant.
  EXPECT_FALSE(find("delta", "", &found));
  ASSERT_TRUE(insert(client_row("delta2", "", 6)));
  EXPECT_FALSE(find("delta", "", &found));
  ASSERT_TRUE(insert(client_row("delta", "v", 7)));
  ASSERT_TRUE(insert(client_row("delta", "", 8)));

  // An update through another index that gives a row the missed key.
  EXPECT_FALSE(find("epsilon", "", &found));
  ClientRow row = client_row("", "", 1);
  ASSERT_EQ(dbf_select(by_line, &row), 0);
  put(row.name, "epsilon");
  ASSERT_EQ(dbf_update(by_line, &row), 0);
  EXPECT_FALSE(insert(client_row("epsilon", "", 9)));

  // A clear, and growth of the slot array, between the miss and the insert.
  EXPECT_FALSE(find("zeta", "", &found));
  ASSERT_TRUE(insert(client_row("zeta", "", 10)));
  EXPECT_FALSE(find("eta", "", &found));
  ASSERT_EQ(dbf_cleartable(table_), 0);
  ASSERT_TRUE(insert(client_row("eta", "", 11)));
  EXPECT_FALSE(find("theta", "", &found));
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(insert(client_row("row" + std::to_string(i), "", 100 + i)));
  }
  ASSERT_TRUE(insert(client_row("theta", "", 12)));
  EXPECT_FALSE(insert(client_row("theta", "", 13)));
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(find("row" + std::to_string(i), "", &found)) << i;
  }
  EXPECT_TRUE(find("eta", "", &found));
  EXPECT_TRUE(find("theta", "", &found));
  EXPECT_FALSE(find("zeta", "", &found));
  EXPECT_EQ(dbf_rowcount(table_), 1002);
}

// The client's own pattern through many doublings of both indexes: a select
// that misses, then the insert, which puts the key where the miss's probe
// ended, or, when the insert doubles the slot array, where the key goes in
// the new one. The index over the line sees no select; its probes are the
// insert's own.
TEST_F(ClientTable, InsertsAfterTheirMissSurviveGrowth) {
  void* by_line = dbf_createindex(table_, kIndexOptions, kLineKey);
  ASSERT_NE(by_line, nullptr);
  const int kRows = 5000;
  ClientRow found;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "pkg.Item" + std::to_string(i);
    ASSERT_FALSE(find(name, "", &found)) << i;
    ASSERT_TRUE(insert(client_row(name, "", i))) << i;
  }
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(find("pkg.Item" + std::to_string(i), "", &found)) << i;
    EXPECT_EQ(found.line, i);
    ClientRow by_number = client_row("", "", i);
    ASSERT_EQ(dbf_select(by_line, &by_number), 0) << i;
    EXPECT_EQ(text_of(by_number.name), "pkg.Item" + std::to_string(i));
  }
}

}  // namespace
}  // namespace dbfast_test
