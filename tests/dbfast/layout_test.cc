// The store's tests of column lists, row sizes and key lists, and of the
// null handles and rows every call refuses.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "client_table.h"

namespace dbfast_test {
namespace {

TEST(DbfastLayout, RejectsMalformedColumnLists) {
  const std::vector<std::vector<int32_t>> lists = {
      {DBF_KIND_END, 0},                            // no column
      {1, 4, DBF_KIND_END, 0},                      // unknown kind
      {DBF_KIND_TEXT, 0, DBF_KIND_END, 0},          // empty text column
      {DBF_KIND_TEXT, -8, DBF_KIND_END, 0},         // negative size
      {DBF_KIND_INT, 4, DBF_KIND_END, 0},           // integer with a size
      {DBF_KIND_TEXT, 8, DBF_KIND_END, 1},          // malformed terminator
      {DBF_KIND_TEXT, INT32_MAX, DBF_KIND_END, 0},  // too large once packed
      // sizes past int32 together
      {DBF_KIND_TEXT, 1 << 30, DBF_KIND_TEXT, 1 << 30, DBF_KIND_INT, 0, DBF_KIND_END, 0},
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
      {{DBF_KIND_INT, 0, DBF_KIND_END, 0}, 4},
      {{DBF_KIND_TEXT, 1, DBF_KIND_END, 0}, 1},
      {{DBF_KIND_TEXT, 300, DBF_KIND_INT, 0, DBF_KIND_TEXT, 70000, DBF_KIND_END, 0},
       70304},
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
  const int32_t columns[] = {DBF_KIND_TEXT, 300,   DBF_KIND_INT, 0,
                             DBF_KIND_TEXT, 70000, DBF_KIND_END, 0};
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

// A packed row keeps an integer in one byte from -64 to 63 and in five
// otherwise: every width on each side of that line, alone and mixed in a
// row, comes back as stored, through a select, the insertion order and
// updates that change the width (and so the row's size) either way.
TEST_F(ClientTable, IntegersOfEveryWidthRoundTrip) {
  const int32_t cases[][4] = {
      {0, 0, 0, 0},
      {63, -64, 1, -1},
      {64, -65, 0, 0},
      {-1, 63, 127, -128},
      {INT32_MIN, INT32_MAX, 5, 200000},
      {2, 3, -66, 7},
      {8, 2, 0, 1},
  };
  const size_t count = sizeof cases / sizeof cases[0];
  auto row_of = [&](size_t i, size_t ints) {
    ClientRow row = client_row("row" + std::to_string(i));
    row.line = cases[ints][0];
    row.flags = cases[ints][1];
    row.count = cases[ints][2];
    row.extra = cases[ints][3];
    return row;
  };
  for (size_t i = 0; i < count; ++i) {
    ClientRow probe = client_query("row" + std::to_string(i));
    ASSERT_NE(dbf_select(index_, &probe), 0);  // the insert after its miss
    ASSERT_TRUE(insert(row_of(i, i)));
  }
  for (int round = 0; round < 2; ++round) {
    std::vector<ClientRow> rows = all_rows();
    ASSERT_EQ(rows.size(), count);
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE("row " + std::to_string(i) + ", round " + std::to_string(round));
      const ClientRow want = stored_form(row_of(i, (i + round) % count));
      EXPECT_TRUE(same_row(rows[i], want));
      ClientRow found;
      ASSERT_TRUE(find("row" + std::to_string(i), "", &found));
      EXPECT_TRUE(same_row(found, want));
      // The next round holds the next case's integers.
      found = row_of(i, (i + round + 1) % count);
      ASSERT_EQ(dbf_update(index_, &found), 0);
    }
  }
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

}  // namespace
}  // namespace dbfast_test
