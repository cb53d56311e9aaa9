// Tests of the dbfast table store, against its fault-injection build.

#include "dbfast.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbfast_faults.h"

namespace {

// The main client's row and its table.
struct ClientRow {
  char name[64];
  char kind[16];
  char scope[16];
  int32_t line;
  int32_t flags;
  int32_t count;
  int32_t extra;
  char text1[64];
  char text2[64];
  char text3[64];
  char variant[64];
};
static_assert(sizeof(ClientRow) == 368, "the client row has no padding");

const int32_t kClientColumns[] = {3, 64, 3, 16, 3, 16, 0, 0,  0, 0,  0,   0,
                                  0, 0,  3, 64, 3, 64, 3, 64, 3, 64, 100, 0};
const int32_t kClientKey[] = {0, 10, -1};
const int32_t kLineKey[] = {3, -1};
const int32_t kTableOptions[] = {100, 50};
const int32_t kIndexOptions[] = {1, 1};

size_t bounded_length(const char* text, size_t size) {
  const void* nul = memchr(text, 0, size);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
}

// Writes `text` into a column with junk after its terminator, which the store
// must neither compare nor keep.
template <size_t N>
void put(char (&column)[N], const std::string& text) {
  memset(column, '#', N);
  memcpy(column, text.data(), text.size() < N ? text.size() : N);
  if (text.size() < N) column[text.size()] = '\0';
}

template <size_t N>
void zero_pad(char (&column)[N]) {
  const size_t n = bounded_length(column, N);
  memset(column + n, 0, N - n);
}

template <size_t N>
std::string text_of(const char (&column)[N]) {
  return std::string(column, bounded_length(column, N));
}

// What the store hands back for a row that was stored from `row`.
ClientRow stored_form(ClientRow row) {
  zero_pad(row.name);
  zero_pad(row.kind);
  zero_pad(row.scope);
  zero_pad(row.text1);
  zero_pad(row.text2);
  zero_pad(row.text3);
  zero_pad(row.variant);
  return row;
}

ClientRow client_row(const std::string& name, const std::string& variant = "",
                     int32_t line = 0, const std::string& text = "text") {
  ClientRow row;
  memset(&row, 0x5A, sizeof row);
  put(row.name, name);
  put(row.kind, "kind");
  put(row.scope, "scope");
  row.line = line;
  row.flags = -line;
  row.count = 7;
  row.extra = INT32_MIN;
  put(row.text1, text);
  put(row.text2, "");
  put(row.text3, "a text of medium length");
  put(row.variant, variant);
  return row;
}

// A query: only the key columns are meaningful, the rest is junk.
ClientRow client_query(const std::string& name, const std::string& variant = "") {
  ClientRow row;
  memset(&row, 0xC3, sizeof row);
  put(row.name, name);
  put(row.variant, variant);
  return row;
}

bool same_row(const ClientRow& a, const ClientRow& b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

class ClientTable : public ::testing::Test {
 public:
  void SetUp() override {
    dbf_clearfaults();
    table_ = dbf_createtable(kTableOptions, kClientColumns);
    ASSERT_NE(table_, nullptr);
    index_ = dbf_createindex(table_, kIndexOptions, kClientKey);
    ASSERT_NE(index_, nullptr);
  }
  void TearDown() override {
    dbf_clearfaults();
    EXPECT_EQ(dbf_droptable(table_), 0);
  }

  bool insert(const ClientRow& row) { return dbf_insert(table_, &row) == 0; }

  // Looks a key up; on a hit `*found` is the stored row.
  bool find(const std::string& name, const std::string& variant, ClientRow* found) {
    *found = client_query(name, variant);
    return dbf_select(index_, found) == 0;
  }

  std::vector<ClientRow> all_rows() {
    std::vector<ClientRow> rows(static_cast<size_t>(dbf_rowcount(table_)));
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(dbf_rowat(table_, static_cast<int64_t>(i), &rows[i]), 0);
    }
    return rows;
  }

  void* table_ = nullptr;
  void* index_ = nullptr;
};

// --- Layouts and key lists ---

TEST(DbfastLayout, RejectsMalformedColumnLists) {
  const std::vector<std::vector<int32_t>> lists = {
      {100, 0},                                // no column
      {1, 4, 100, 0},                          // unknown kind
      {3, 0, 100, 0},                          // empty text column
      {3, -8, 100, 0},                         // negative size
      {0, 4, 100, 0},                          // integer with a size
      {3, 8, 100, 1},                          // malformed terminator
      {3, INT32_MAX, 100, 0},                  // too large once packed
      {3, 1 << 30, 3, 1 << 30, 0, 0, 100, 0},  // sizes past int32 together
  };
  for (const auto& list : lists) {
    EXPECT_EQ(dbf_createtable(kTableOptions, list.data()), nullptr)
        << "list of " << list.size();
  }
  EXPECT_EQ(dbf_createtable(kTableOptions, nullptr), nullptr);
}

TEST(DbfastLayout, RowSizeFollowsTheColumns) {
  const struct {
    std::vector<int32_t> columns;
    int32_t row_size;
  } cases[] = {
      {std::vector<int32_t>(kClientColumns, kClientColumns + 24), 368},
      {{0, 0, 100, 0}, 4},
      {{3, 1, 100, 0}, 1},
      {{3, 300, 0, 0, 3, 70000, 100, 0}, 70304},
  };
  for (const auto& c : cases) {
    void* table = dbf_createtable(nullptr, c.columns.data());  // options are optional
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(dbf_rowsize(table), c.row_size);
    EXPECT_EQ(dbf_rowcount(table), 0);
    dbf_droptable(table);
  }
}

// Texts longer than 255 and 65535 bytes need wider length prefixes; a column
// whose size is no multiple of 8 ends in fewer than 8 bytes.
TEST(DbfastLayout, WideTextColumnsRoundTrip) {
  const int32_t columns[] = {3, 300, 0, 0, 3, 70000, 100, 0};
  const int32_t key[] = {2, 0, -1};
  void* table = dbf_createtable(kTableOptions, columns);
  void* index = dbf_createindex(table, kIndexOptions, key);
  ASSERT_NE(index, nullptr);
  const size_t kSizes[] = {300, 70000};
  const size_t kStarts[] = {0, 304};
  const size_t lengths[][2] = {
      {299, 69999}, {300, 70000}, {0, 0}, {297, 65536}, {256, 8}};
  std::vector<std::vector<uint8_t>> rows;  // as the store gives them back
  for (const auto& length : lengths) {
    std::vector<uint8_t> row(70304, '~');  // junk after each terminator
    std::vector<uint8_t> stored(row.size(), 0);
    for (int c = 0; c < 2; ++c) {
      for (size_t i = 0; i < length[c]; ++i) {
        row[kStarts[c] + i] = stored[kStarts[c] + i] =
            static_cast<uint8_t>('A' + (i + c) % 26);
      }
      if (length[c] < kSizes[c]) row[kStarts[c] + length[c]] = 0;
    }
    const int32_t n = static_cast<int32_t>(rows.size());
    memcpy(&row[300], &n, 4);
    memcpy(&stored[300], &n, 4);
    ASSERT_EQ(dbf_insert(table, row.data()), 0);
    rows.push_back(stored);
  }
  for (const auto& row : rows) {
    std::vector<uint8_t> query = row;
    memset(&query[300], 0x77, 4);  // not a key column
    ASSERT_EQ(dbf_select(index, query.data()), 0);
    EXPECT_EQ(query, row);
  }
  dbf_droptable(table);
}

TEST_F(ClientTable, RejectsBadKeyLists) {
  const std::vector<std::vector<int32_t>> lists = {
      {-1},                                        // no key column
      {11, -1},                                    // past the last column
      {-2, -1},                                    // negative position
      {0, 0, -1},                                  // repeated
      {0, 10, 0, -1},                              // repeated later
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, -1},  // more keys than columns
  };
  for (const auto& list : lists) {
    EXPECT_EQ(dbf_createindex(table_, kIndexOptions, list.data()), nullptr)
        << "list of " << list.size();
  }
  EXPECT_EQ(dbf_createindex(table_, kIndexOptions, nullptr), nullptr);
  EXPECT_EQ(dbf_createindex(nullptr, kIndexOptions, kClientKey), nullptr);
  // The table is no worse for it.
  ASSERT_TRUE(insert(client_row("after")));
  ClientRow found;
  EXPECT_TRUE(find("after", "", &found));
}

TEST(DbfastNullArguments, EveryCallRefusesThem) {
  ClientRow row = client_row("x");
  const ClientRow before = row;
  // A client looks names up before it has made any table.
  EXPECT_NE(dbf_select(nullptr, &row), 0);
  EXPECT_TRUE(same_row(row, before));
  EXPECT_NE(dbf_update(nullptr, &row), 0);
  EXPECT_NE(dbf_insert(nullptr, &row), 0);
  EXPECT_NE(dbf_cleartable(nullptr), 0);
  EXPECT_NE(dbf_dropindex(nullptr), 0);
  EXPECT_NE(dbf_droptable(nullptr), 0);
  EXPECT_EQ(dbf_rowcount(nullptr), -1);
  EXPECT_EQ(dbf_rowsize(nullptr), 0);
  EXPECT_NE(dbf_rowat(nullptr, 0, &row), 0);

  void* table = dbf_createtable(kTableOptions, kClientColumns);
  void* index = dbf_createindex(table, kIndexOptions, kClientKey);
  ASSERT_NE(index, nullptr);
  EXPECT_NE(dbf_insert(table, nullptr), 0);
  EXPECT_NE(dbf_select(index, nullptr), 0);
  EXPECT_NE(dbf_update(index, nullptr), 0);
  ASSERT_EQ(dbf_insert(table, &row), 0);
  EXPECT_NE(dbf_rowat(table, 0, nullptr), 0);
  EXPECT_NE(dbf_rowat(table, -1, &row), 0);
  EXPECT_NE(dbf_rowat(table, 1, &row), 0);
  EXPECT_EQ(dbf_rowcount(table), 1);
  dbf_droptable(table);
}

// --- Insert and select ---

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
      {"p.01c24b24a6", "p.01c24b24a6x"},
      {"00070611.key.beg", "00269134.key.beg"},
      {"key.mid.00072058.tail.08", "key.mid.00101181.tail.08"},
      {"key.end.00051603", "key.end.00080914"},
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

// A text that fills its column has no terminator; all its bytes count.
TEST(DbfastKeys, FullTextColumnCountsEveryByte) {
  const int32_t columns[] = {3, 8, 0, 0, 100, 0};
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
  const int32_t columns[] = {3, 8, 0, 0, 0, 0, 100, 0};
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

// --- Update ---

// Each case runs between a successful select into `buffer` and the update
// from `buffer`, and says whether the update may still go ahead.
TEST_F(ClientTable, UpdateNeedsTheDirectlyPrecedingSelect) {
  struct Env {
    ClientTable* test;
    ClientRow* buffer;
    void* other_index;
  };
  const struct {
    const char* what;
    std::function<void(Env&)> between;
    bool updates;
  } cases[] = {
      {"nothing", [](Env&) {}, true},
      {"the same select again",
       [](Env& e) { ASSERT_EQ(dbf_select(e.test->index_, e.buffer), 0); }, true},
      {"a select through another index",
       [](Env& e) {
         ClientRow other = client_row("", "", 1);
         ASSERT_EQ(dbf_select(e.other_index, &other), 0);
       },
       true},
      {"an insert", [](Env& e) { ASSERT_TRUE(e.test->insert(client_row("new", "", 7))); },
       false},
      {"a refused insert",
       [](Env& e) { ASSERT_FALSE(e.test->insert(client_row("other"))); }, false},
      {"a select hit into another buffer",
       [](Env& e) {
         ClientRow other;
         ASSERT_TRUE(e.test->find("other", "", &other));
       },
       false},
      {"a select miss",
       [](Env& e) {
         ClientRow other;
         ASSERT_FALSE(e.test->find("missing", "", &other));
       },
       false},
      {"a successful update",
       [](Env& e) { ASSERT_EQ(dbf_update(e.test->index_, e.buffer), 0); }, false},
      {"a clear", [](Env& e) { ASSERT_EQ(dbf_cleartable(e.test->table_), 0); }, false},
  };
  void* by_line = dbf_createindex(table_, kIndexOptions, kLineKey);
  ASSERT_NE(by_line, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(dbf_cleartable(table_), 0);
    ASSERT_TRUE(insert(client_row("target", "", 0, "old")));
    ASSERT_TRUE(insert(client_row("other", "", 1)));
    ClientRow buffer;
    ASSERT_TRUE(find("target", "", &buffer));
    Env env{this, &buffer, by_line};
    c.between(env);
    put(buffer.text1, "new");
    EXPECT_EQ(dbf_update(index_, &buffer) == 0, c.updates);
    ClientRow found;
    if (dbf_rowcount(table_) > 0) {
      ASSERT_TRUE(find("target", "", &found));
      EXPECT_EQ(text_of(found.text1), c.updates ? "new" : "old");
    }
  }
  ClientRow never_selected = client_row("target");
  EXPECT_NE(dbf_update(index_, &never_selected), 0);
}

TEST_F(ClientTable, UpdateThatChangesTheKeyMovesTheRow) {
  void* by_line = dbf_createindex(table_, kIndexOptions, kLineKey);
  ASSERT_NE(by_line, nullptr);
  ASSERT_TRUE(insert(client_row("first", "", 1)));
  ASSERT_TRUE(insert(client_row("second", "", 2)));
  ASSERT_TRUE(insert(client_row("third", "", 3)));

  ClientRow row;
  ASSERT_TRUE(find("second", "", &row));
  put(row.name, "renamed");
  put(row.variant, "v");
  row.line = 20;
  ASSERT_EQ(dbf_update(index_, &row), 0);
  ClientRow found;
  EXPECT_FALSE(find("second", "", &found));
  ASSERT_TRUE(find("renamed", "v", &found));
  EXPECT_TRUE(same_row(found, stored_form(row)));
  ClientRow by_new_line = client_row("", "", 20);
  ASSERT_EQ(dbf_select(by_line, &by_new_line), 0);
  EXPECT_EQ(text_of(by_new_line.name), "renamed");
  ClientRow by_old_line = client_row("", "", 2);
  EXPECT_NE(dbf_select(by_line, &by_old_line), 0);
  ASSERT_EQ(dbf_rowat(table_, 1, &found), 0);  // the position is kept
  EXPECT_EQ(text_of(found.name), "renamed");

  // A key another row holds, in either index, refuses the update whole.
  const struct {
    const char* name;
    int32_t line;
  } clashes[] = {{"first", 30}, {"third", 30}, {"renamed2", 1}, {"renamed2", 3}};
  for (const auto& clash : clashes) {
    ASSERT_TRUE(find("renamed", "", &row) || find("renamed", "v", &row));
    const ClientRow before = row;
    put(row.name, clash.name);
    put(row.variant, "");
    row.line = clash.line;
    EXPECT_NE(dbf_update(index_, &row), 0) << clash.name << " " << clash.line;
    EXPECT_TRUE(find("renamed", "v", &found));
    EXPECT_TRUE(same_row(found, before));
  }
  const std::vector<std::string> names = {"first", "renamed", "third"};
  const std::vector<ClientRow> rows = all_rows();
  ASSERT_EQ(rows.size(), names.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(text_of(rows[i].name), names[i]);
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

// Rows that grow move in the arena, rows that shrink stay; repeated rounds
// make enough garbage to compact. Order and contents must survive all of it.
TEST_F(ClientTable, UpdatesThatResizeRowsKeepOrderAndContents) {
  const int kRows = 1000;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(insert(client_row("row" + std::to_string(i), "", i)));
  }
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < kRows; ++i) {
      // The last row grows in place at the arena's end; the others move.
      const int at = (i * 7 + round) % kRows;
      ClientRow row;
      ASSERT_TRUE(find("row" + std::to_string(at), "", &row));
      put(row.text1,
          std::string(static_cast<size_t>((round + at) % 3 * 30), 'a' + round));
      put(row.text2, round % 2 ? std::string(63, 'b') : "");
      row.count = round;
      ASSERT_EQ(dbf_update(index_, &row), 0);
    }
  }
  const std::vector<ClientRow> rows = all_rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
  for (int i = 0; i < kRows; ++i) {
    const ClientRow& row = rows[static_cast<size_t>(i)];
    EXPECT_EQ(text_of(row.name), "row" + std::to_string(i));
    EXPECT_EQ(row.line, i);
    EXPECT_EQ(row.count, 11);
    EXPECT_EQ(text_of(row.text1),
              std::string(static_cast<size_t>((11 + i) % 3 * 30), 'a' + 11));
    EXPECT_EQ(text_of(row.text2), std::string(63, 'b'));
  }
}

// --- Table life ---

TEST_F(ClientTable, ClearEmptiesTheTableAndKeepsItsIndexesWorking) {
  void* by_line = dbf_createindex(table_, kIndexOptions, kLineKey);
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(insert(client_row("n" + std::to_string(i), "", i)));
  }
  ASSERT_EQ(dbf_cleartable(table_), 0);
  EXPECT_EQ(dbf_rowcount(table_), 0);
  ClientRow found;
  EXPECT_FALSE(find("n5", "", &found));
  ClientRow by_old_line = client_row("", "", 5);
  EXPECT_NE(dbf_select(by_line, &by_old_line), 0);

  ASSERT_TRUE(insert(client_row("n50", "", 5)));  // old keys are free again
  ASSERT_TRUE(insert(client_row("fresh", "", 50)));
  EXPECT_FALSE(insert(client_row("n50", "", 99)));
  EXPECT_FALSE(insert(client_row("other", "", 50)));
  ASSERT_TRUE(find("fresh", "", &found));
  EXPECT_EQ(found.line, 50);
  ClientRow by_new_line = client_row("", "", 5);
  ASSERT_EQ(dbf_select(by_line, &by_new_line), 0);
  EXPECT_EQ(text_of(by_new_line.name), "n50");
  const std::vector<ClientRow> rows = all_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(text_of(rows[0].name), "n50");
  EXPECT_EQ(text_of(rows[1].name), "fresh");
}

TEST_F(ClientTable, GrowsPastManyDoublingsFindingEveryRow) {
  const int kRows = 200000;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(insert(client_row("some.package.name.Item" + std::to_string(i), "", i)));
  }
  EXPECT_EQ(dbf_rowcount(table_), kRows);
  for (int i = 0; i < kRows; ++i) {
    ClientRow found;
    ASSERT_TRUE(find("some.package.name.Item" + std::to_string(i), "", &found)) << i;
    ASSERT_EQ(found.line, i);
  }
  for (int i = kRows; i < kRows + 1000; ++i) {
    ClientRow found;
    ASSERT_FALSE(find("some.package.name.Item" + std::to_string(i), "", &found)) << i;
  }
  ClientRow row;
  for (int i = 0; i < kRows; i += 997) {
    ASSERT_EQ(dbf_rowat(table_, i, &row), 0);
    ASSERT_EQ(row.line, i);
  }
}

TEST_F(ClientTable, EveryIndexGuardsItsKeyAndSeesEveryRow) {
  ASSERT_TRUE(insert(client_row("a", "", 1)));
  ASSERT_TRUE(insert(client_row("b", "", 2)));
  void* by_line = dbf_createindex(table_, kIndexOptions, kLineKey);  // over stored rows
  ASSERT_NE(by_line, nullptr);
  ClientRow query = client_row("", "", 2);
  ASSERT_EQ(dbf_select(by_line, &query), 0);
  EXPECT_EQ(text_of(query.name), "b");

  EXPECT_FALSE(insert(client_row("c", "", 1)));  // held in the second index only
  EXPECT_EQ(dbf_rowcount(table_), 2);
  ClientRow found;
  EXPECT_FALSE(find("c", "", &found));  // and not half stored in the first

  ASSERT_EQ(dbf_dropindex(by_line), 0);
  EXPECT_TRUE(insert(client_row("c", "", 1)));  // only the first index is left
  // Now line 1 is held twice, so no index over it can be made.
  EXPECT_EQ(dbf_createindex(table_, kIndexOptions, kLineKey), nullptr);
  EXPECT_TRUE(find("c", "", &found));
}

TEST(DbfastDrop, IndexesAndTablesDropInAnyOrder) {
  const ClientRow row = client_row("row");
  {  // indexes first
    void* table = dbf_createtable(kTableOptions, kClientColumns);
    void* a = dbf_createindex(table, kIndexOptions, kClientKey);
    void* b = dbf_createindex(table, kIndexOptions, kLineKey);
    ASSERT_EQ(dbf_insert(table, &row), 0);
    EXPECT_EQ(dbf_dropindex(a), 0);
    EXPECT_EQ(dbf_dropindex(b), 0);
    EXPECT_EQ(dbf_insert(table, &row), 0);  // no index, no key to clash
    EXPECT_EQ(dbf_droptable(table), 0);
  }
  {  // one index, then the table with the other still open
    void* table = dbf_createtable(kTableOptions, kClientColumns);
    void* a = dbf_createindex(table, kIndexOptions, kClientKey);
    void* b = dbf_createindex(table, kIndexOptions, kLineKey);
    void* c = dbf_createindex(table, kIndexOptions, kClientKey);
    ASSERT_EQ(dbf_insert(table, &row), 0);
    EXPECT_EQ(dbf_dropindex(b), 0);
    ClientRow query = client_query("row");
    EXPECT_EQ(dbf_select(a, &query), 0);
    EXPECT_EQ(dbf_select(c, &query), 0);
    EXPECT_EQ(dbf_droptable(table), 0);
  }
}

// --- Fault injection ---

TEST(DbfastFaults, TheArmedCallFailsAndTheStoreCarriesOn) {
  struct Store {
    void* table = nullptr;
    void* index = nullptr;
    int serial = 0;
  };
  // Each attempt is a call that succeeds unless faulted, and checks that a
  // faulted one changed nothing.
  const struct {
    int op;
    const char* what;
    std::function<bool(Store&)> attempt;
  } cases[] = {
      {DBF_OP_CREATETABLE, "createtable",
       [](Store&) {
         void* table = dbf_createtable(kTableOptions, kClientColumns);
         dbf_droptable(table);
         return table != nullptr;
       }},
      {DBF_OP_CREATEINDEX, "createindex",
       [](Store& s) {
         void* index = dbf_createindex(s.table, kIndexOptions, kLineKey);
         if (!index) return false;
         ClientRow query = client_row("", "", 0);  // the row stored by the setup
         EXPECT_EQ(dbf_select(index, &query), 0);
         dbf_dropindex(index);
         return true;
       }},
      {DBF_OP_INSERT, "insert",
       [](Store& s) {
         const int64_t count = dbf_rowcount(s.table);
         const std::string name = "i" + std::to_string(++s.serial);
         ClientRow row = client_row(name, "", s.serial);
         const bool stored = dbf_insert(s.table, &row) == 0;
         EXPECT_EQ(dbf_rowcount(s.table), count + (stored ? 1 : 0));
         ClientRow query = client_query(name);
         EXPECT_EQ(dbf_select(s.index, &query) == 0, stored);
         return stored;
       }},
      {DBF_OP_UPDATE, "update",
       [](Store& s) {
         ClientRow row = client_query("");
         EXPECT_EQ(dbf_select(s.index, &row), 0);
         const ClientRow before = row;
         row.count = ++s.serial;
         put(row.text3, std::string(40, 'u'));  // grows the row, so it moves
         const bool updated = dbf_update(s.index, &row) == 0;
         ClientRow now = client_query("");
         EXPECT_EQ(dbf_select(s.index, &now), 0);
         EXPECT_TRUE(same_row(now, updated ? stored_form(row) : before));
         return updated;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    s.table = dbf_createtable(kTableOptions, kClientColumns);
    s.index = dbf_createindex(s.table, kIndexOptions, kClientKey);
    ASSERT_NE(s.index, nullptr);
    const ClientRow seed = client_row("", "", 0);
    ASSERT_EQ(dbf_insert(s.table, &seed), 0);

    dbf_setfault(c.op, 2);
    EXPECT_TRUE(c.attempt(s));
    EXPECT_FALSE(c.attempt(s));
    EXPECT_TRUE(c.attempt(s));
    EXPECT_TRUE(c.attempt(s));

    dbf_setfault(c.op, 1);
    dbf_setfault(c.op, 0);  // disarms
    EXPECT_TRUE(c.attempt(s));
    dbf_setfault(c.op, 1);
    dbf_clearfaults();
    EXPECT_TRUE(c.attempt(s));
    dbf_droptable(s.table);
  }
}

// --- Randomised cross-check against a model ---

// Mixed inserts, selects through two indexes, key-changing and row-resizing
// updates, clears and injected faults, each checked against a plain model of
// the table; the whole table is compared now and then.
TEST(DbfastModel, MixedOperationsMatchAModel) {
  std::mt19937_64 random(20240611);
  auto below = [&random](uint64_t n) { return static_cast<int>(random() % n); };
  auto text = [&](size_t max) {
    // Lengths up to a full column without terminator.
    std::string s(static_cast<size_t>(below(max + 1)), ' ');
    for (char& ch : s) ch = static_cast<char>('!' + below(90));
    return s;
  };
  const char* const variants[] = {"", "", "", "v1", "variant-2"};
  auto random_row = [&]() {
    ClientRow row;
    for (size_t i = 0; i < sizeof row; ++i) {
      reinterpret_cast<uint8_t*>(&row)[i] = uint8_t(random());
    }
    put(row.name, "n" + std::to_string(below(3000)));
    put(row.variant, variants[below(5)]);
    put(row.kind, text(16));
    put(row.scope, text(8));
    row.line = below(6000) - 3000;
    put(row.text1, text(64));
    put(row.text2, text(20));
    put(row.text3, below(4) ? "" : text(64));
    return row;
  };
  auto key_a = [](const ClientRow& r) {
    return text_of(r.name) + '\0' + text_of(r.variant);
  };

  void* table = dbf_createtable(kTableOptions, kClientColumns);
  void* by_name = dbf_createindex(table, kIndexOptions, kClientKey);
  void* by_line = dbf_createindex(table, kIndexOptions, kLineKey);
  ASSERT_NE(by_line, nullptr);
  std::vector<ClientRow> rows;  // stored form, insertion order
  std::map<std::string, size_t> model_a;
  std::unordered_map<int32_t, size_t> model_b;

  // A query for a key of a stored row, or for one that is likely absent.
  auto query_for = [&](bool through_name) {
    ClientRow q = random_row();
    if (!rows.empty() && below(4) != 0) {
      const ClientRow& r = rows[static_cast<size_t>(below(rows.size()))];
      memcpy(q.name, r.name, sizeof q.name);
      memcpy(q.variant, r.variant, sizeof q.variant);
      q.line = r.line;
    }
    const std::string key = key_a(q);
    size_t expected = SIZE_MAX;
    if (through_name && model_a.count(key)) expected = model_a[key];
    if (!through_name && model_b.count(q.line)) expected = model_b[q.line];
    return std::make_pair(q, expected);
  };

  const int kOps = 300000;
  for (int op = 0; op < kOps; ++op) {
    const int dice = below(1000);
    if (dice < 350) {  // insert, sometimes faulted
      const ClientRow row = random_row();
      const bool faulted = below(100) == 0;
      if (faulted) dbf_setfault(DBF_OP_INSERT, 1);
      const bool expect =
          !faulted && !model_a.count(key_a(row)) && !model_b.count(row.line);
      ASSERT_EQ(dbf_insert(table, &row) == 0, expect) << "op " << op;
      if (expect) {
        model_a[key_a(row)] = rows.size();
        model_b[row.line] = rows.size();
        rows.push_back(stored_form(row));
      }
    } else if (dice < 750) {  // select through either index
      const bool through_name = dice < 650;
      auto query = query_for(through_name);
      ClientRow q = query.first;
      const ClientRow before = q;
      const bool hit = dbf_select(through_name ? by_name : by_line, &q) == 0;
      ASSERT_EQ(hit, query.second != SIZE_MAX) << "op " << op;
      ASSERT_TRUE(same_row(q, hit ? rows[query.second] : before)) << "op " << op;
    } else if (dice < 999) {  // select a stored row, change it, update
      if (rows.empty()) continue;
      const bool through_name = below(2) == 0;
      void* index = through_name ? by_name : by_line;
      const size_t at = static_cast<size_t>(below(rows.size()));
      ClientRow row = random_row();
      memcpy(row.name, rows[at].name, sizeof row.name);
      memcpy(row.variant, rows[at].variant, sizeof row.variant);
      row.line = rows[at].line;
      ASSERT_EQ(dbf_select(index, &row), 0) << "op " << op;
      const int change = below(10);
      if (change < 4) put(row.text1, text(64));
      if (change < 2) put(row.text3, text(64));
      if (change == 4) put(row.name, "n" + std::to_string(below(3000)));
      if (change == 5) put(row.variant, variants[below(5)]);
      if (change == 6) row.line = below(6000) - 3000;
      if (change == 7) row = random_row();
      row.count = op;
      const std::string new_a = key_a(row);
      const bool clash = (model_a.count(new_a) && model_a[new_a] != at) ||
                         (model_b.count(row.line) && model_b[row.line] != at);
      const bool faulted = below(100) == 0;
      if (faulted) dbf_setfault(DBF_OP_UPDATE, 1);
      const bool expect = !clash && !faulted;
      ASSERT_EQ(dbf_update(index, &row) == 0, expect) << "op " << op;
      if (expect) {
        model_a.erase(key_a(rows[at]));
        model_b.erase(rows[at].line);
        rows[at] = stored_form(row);
        model_a[new_a] = at;
        model_b[row.line] = at;
      }
    } else {  // clear, rarely
      ASSERT_EQ(dbf_cleartable(table), 0);
      rows.clear();
      model_a.clear();
      model_b.clear();
    }
    if (op % 50000 == 49999) {
      ASSERT_EQ(dbf_rowcount(table), static_cast<int64_t>(rows.size()));
      for (size_t i = 0; i < rows.size(); ++i) {
        ClientRow row;
        ASSERT_EQ(dbf_rowat(table, static_cast<int64_t>(i), &row), 0);
        ASSERT_TRUE(same_row(row, rows[i])) << "position " << i << " after op " << op;
      }
    }
  }
  dbf_clearfaults();
  dbf_droptable(table);
}

}  // namespace
