// The store's tests of a table's life: clearing, growth, indexes made over
// stored rows and dropped, and the order tables and indexes go in.

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "client_table.h"

namespace dbfast_test {
namespace {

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

// Large enough that the slot array and the arena pass the size from which
// they are mapped on their own (region.h), and then move as they grow.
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
  // Rows that grow move to the arena's end, which compacts it when the
  // garbage they leave outweighs them: a large arena is copied afresh.
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(find("some.package.name.Item" + std::to_string(i), "", &row)) << i;
    put(row.text2, "a text that makes the row longer " + std::to_string(i));
    ASSERT_EQ(dbf_update(index_, &row), 0) << i;
  }
  for (int i = 0; i < kRows; i += 7) {
    ASSERT_EQ(dbf_rowat(table_, i, &row), 0);
    ASSERT_EQ(row.line, i);
    ASSERT_EQ(text_of(row.text2),
              "a text that makes the row longer " + std::to_string(i));
    ASSERT_TRUE(find("some.package.name.Item" + std::to_string(i), "", &row)) << i;
  }
  // A clear keeps the large buffers, and the table fills again.
  ASSERT_EQ(dbf_cleartable(table_), 0);
  for (int i = 0; i < kRows; i += 3) {
    ASSERT_TRUE(insert(client_row("again.Item" + std::to_string(i), "", i)));
  }
  ASSERT_TRUE(find("again.Item300", "", &row));
  EXPECT_FALSE(find("some.package.name.Item300", "", &row));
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

}  // namespace
}  // namespace dbfast_test
