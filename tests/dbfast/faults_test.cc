// The store's test of its fault injection: the armed call fails as when
// memory runs out, and the store carries on as if it had never been made.

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "client_table.h"

namespace dbfast_test {
namespace {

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

// The log that the tests of the store's clients read: every writing call
// once, in order, a "!" after the failed one; cut to the caller's buffer;
// past its capacity, counted and marked as cut.
TEST(DbfastFaults, TheCallLogNamesTheCallsInOrder) {
  dbf_clearfaults();
  dbf_calllog_reset();
  void* table = dbf_createtable(kTableOptions, kClientColumns);
  void* index = dbf_createindex(table, kIndexOptions, kClientKey);
  ASSERT_NE(index, nullptr);
  ClientRow row = client_row("a");
  dbf_setfault(0, 1);  // no such operation: ignored
  dbf_setfault(DBF_OP_UPDATE + 1, 1);
  dbf_setfault(DBF_OP_INSERT, 2);
  EXPECT_EQ(dbf_insert(table, &row), 0);
  EXPECT_NE(dbf_insert(table, &row), 0);
  EXPECT_EQ(dbf_select(index, &row), 0);  // reads are not logged
  EXPECT_EQ(dbf_update(index, &row), 0);
  EXPECT_EQ(dbf_rowcount(table), 1);
  EXPECT_EQ(dbf_cleartable(table), 0);
  EXPECT_EQ(dbf_dropindex(index), 0);
  EXPECT_EQ(dbf_droptable(table), 0);
  const std::string expected =
      "createtable createindex insert insert! update cleartable dropindex droptable";
  char text[128];
  EXPECT_EQ(dbf_calllog(text, sizeof text), 8);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(dbf_calllog_faults(), 1);
  EXPECT_EQ(dbf_calllog(text, 12), 8);
  EXPECT_EQ(text, expected.substr(0, 11));
  EXPECT_EQ(dbf_calllog(nullptr, 0), 8);
  text[0] = 'x';
  EXPECT_EQ(dbf_calllog(text, 0), 8);
  EXPECT_EQ(text[0], 'x') << "no room, not even for the terminator";

  // "cleartable" and a blank, 11 bytes a call, past 16 KiB.
  for (int i = 0; i < 2000; ++i) dbf_cleartable(nullptr);
  std::vector<char> all(32 * 1024);
  EXPECT_EQ(dbf_calllog(all.data(), static_cast<int64_t>(all.size())), 2008);
  const std::string full = all.data();
  EXPECT_LE(full.size(), 16u * 1024 + 4);
  EXPECT_EQ(full.substr(0, expected.size()), expected);
  EXPECT_EQ(full.substr(full.size() - 14), "cleartable ...");
  EXPECT_EQ(dbf_calllog(text, 12), 2008);  // the cut mark only where it fits
  EXPECT_EQ(text, expected.substr(0, 11));
  dbf_calllog_reset();
  EXPECT_EQ(dbf_calllog(text, sizeof text), 0);
  EXPECT_EQ(text, std::string());
  EXPECT_EQ(dbf_calllog_faults(), 0);
}

// A loose select passes over the one key column named, text or integer, and
// finds the oldest row that matches in the others; a column the table does
// not have, or a negative one, leaves keys matching exactly.
TEST(DbfastFaults, LooseKeysPassOverTheNamedColumnOnly) {
  const int32_t columns[] = {DBF_KIND_TEXT, 8, DBF_KIND_INT, 0,
                             DBF_KIND_TEXT, 8, DBF_KIND_END, 0};
  const int32_t key[] = {0, 1, -1};
  struct Row {
    char name[8];
    int32_t number;
    char payload[8];
  };
  dbf_clearfaults();
  void* table = dbf_createtable(kTableOptions, columns);
  void* index = dbf_createindex(table, kIndexOptions, key);
  ASSERT_NE(index, nullptr);
  const Row stored[] = {{"a", 1, "first"}, {"a", 2, "second"}, {"b", 2, "third"}};
  for (const Row& row : stored) ASSERT_EQ(dbf_insert(table, &row), 0);
  const struct {
    int32_t loose;
    Row query;
    const char* found;  // null: none
  } cases[] = {
      {-1, {"a", 3, ""}, nullptr},
      {1, {"a", 3, ""}, "first"},
      {1, {"b", 7, ""}, "third"},
      {1, {"c", 1, ""}, nullptr},
      {0, {"z", 2, ""}, "second"},
      {0, {"z", 3, ""}, nullptr},
      {2, {"a", 3, ""}, nullptr},
      {3, {"a", 3, ""}, nullptr},
      {INT32_MAX, {"a", 3, ""}, nullptr},
      {1, {"a", 2, ""}, "second"},  // an exact match comes first
  };
  for (const auto& c : cases) {
    dbf_setloosekey(c.loose);
    Row row = c.query;
    const bool hit = dbf_select(index, &row) == 0;
    EXPECT_EQ(hit, c.found != nullptr) << c.loose << " " << c.query.name;
    if (hit && c.found) {
      EXPECT_STREQ(row.payload, c.found) << c.loose << " " << c.query.name;
    }
  }
  // The update after a loose select pairs with the row it found.
  dbf_setloosekey(1);
  Row row = {"b", 9, ""};
  ASSERT_EQ(dbf_select(index, &row), 0);
  memcpy(row.payload, "fourth", 7);
  EXPECT_EQ(dbf_update(index, &row), 0);
  dbf_clearfaults();
  Row exact = {"b", 2, ""};
  ASSERT_EQ(dbf_select(index, &exact), 0);
  EXPECT_STREQ(exact.payload, "fourth");
  dbf_droptable(table);
}

}  // namespace
}  // namespace dbfast_test
