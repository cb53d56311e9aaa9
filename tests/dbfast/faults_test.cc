// The store's test of its fault injection: the armed call fails as when
// memory runs out, and the store carries on as if it had never been made.

#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <string>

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

}  // namespace
}  // namespace dbfast_test
