// The store's tests of update: its pairing with the select before it, keys
// that change, and rows that grow, shrink and move in the arena.

#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "client_table.h"

namespace dbfast_test {
namespace {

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

}  // namespace
}  // namespace dbfast_test
