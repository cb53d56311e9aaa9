// The store's fast paths for the library's rows are chosen by comparing the
// table's column list with the store's own copy of the library's layout
// (kCommonShape), and a select takes the key's hash from the library's hint
// only when both sides hash alike. Neither shows in any answer: a layout
// that no longer matches, or a hash that drifted apart, would make every
// load and lookup slower (or hinted selects miss), silently. These tests pin
// both to the library's own definitions.

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "chunked_rows.h"
#include "dbfast.h"
#include "hash_index.h"
#include "table.h"
#include "table/definition_row.h"

namespace {

TEST(StoreFastPath, TheStoresCopyOfTheLayoutIsTheLibrarysColumnList) {
  ASSERT_EQ(sizeof dbfast::kCommonShape, sizeof fyl::kDefinitionColumns);
  for (size_t i = 0; i < sizeof fyl::kDefinitionColumns / sizeof(int32_t); ++i) {
    EXPECT_EQ(dbfast::kCommonShape[i], fyl::kDefinitionColumns[i]) << "entry " << i;
  }
}

struct Store {
  void* table = dbf_createtable(fyl::kTableOptions, fyl::kDefinitionColumns);
  void* index = dbf_createindex(table, fyl::kIndexOptions, fyl::kKeyColumns);
  ~Store() {
    dbf_dropindex(index);
    dbf_droptable(table);
  }
};

TEST(StoreFastPath, TheLibrarysTableAndIndexTakeTheFastPaths) {
  Store store;
  ASSERT_NE(store.index, nullptr);
  EXPECT_TRUE(static_cast<dbfast::Table*>(store.table)->common);
  EXPECT_TRUE(static_cast<dbfast::HashIndex*>(store.index)->common_key);
  // The key's place in the library's row is the one the store compiles in.
  EXPECT_EQ(dbfast::CommonKeys::offset(0), offsetof(fyl::DefinitionRow, name));
  EXPECT_EQ(dbfast::CommonKeys::offset(1), offsetof(fyl::DefinitionRow, variant));
}

TEST(StoreFastPath, AReorderOfSameSizeColumnsLeavesTheFastPaths) {
  // text1 and the name swapped: the same sizes, another layout.
  int32_t columns[24];
  memcpy(columns, fyl::kDefinitionColumns, sizeof columns);
  columns[2 * 7] = fyl::kDefinitionColumns[0];
  columns[2 * 7 + 1] = fyl::kDefinitionColumns[1];
  columns[0] = fyl::kDefinitionColumns[2 * 7];
  columns[1] = fyl::kDefinitionColumns[2 * 7 + 1];
  columns[2 * 3] = DBF_KIND_TEXT;  // and an integer made a text of 16
  columns[2 * 3 + 1] = 16;
  void* table = dbf_createtable(fyl::kTableOptions, columns);
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(static_cast<dbfast::Table*>(table)->common);
  dbf_droptable(table);
}

fyl::DefinitionRow RowFor(const std::string& name, const std::string& variant) {
  fyl::DefinitionRow row;
  memset(&row, 0, sizeof row);
  fyl::ResetRow(&row);
  memcpy(row.name, name.c_str(), name.size() + 1);
  memcpy(row.variant, variant.c_str(), variant.size() + 1);
  return row;
}

// Keys of every length class of the hash (no whole word, whole words only,
// whole words and a rest), up to the longest name and the longest variant
// that carries a hint, stored with and without hints, are found both ways.
TEST(StoreFastPath, HintedAndUnhintedSelectsFindTheSameRows) {
  const std::string names[] = {"",
                               "A",
                               "Boiler.T",
                               "Line1.Boiler.Temp",
                               "Site07.Line3.Pump0421.Flow.Rate",
                               std::string(63, 'n')};
  const std::string variants[] = {"", "#", "#raw", "#eu.x", std::string(47, 'v')};
  for (int insertHinted = 0; insertHinted < 2; ++insertHinted) {
    Store store;
    for (const std::string& name : names) {
      for (const std::string& variant : variants) {
        fyl::DefinitionRow row = RowFor(name, variant);
        if (insertHinted) fyl::PutKeyHint(&row, name.size(), variant.size());
        ASSERT_NE(dbf_select(store.index, &row), 0);
        strcpy(row.valueType, "FLOAT");
        ASSERT_EQ(dbf_insert(store.table, &row), 0);
      }
    }
    ASSERT_EQ(dbf_rowcount(store.table), 30);
    for (const std::string& name : names) {
      for (const std::string& variant : variants) {
        SCOPED_TRACE("name \"" + name + "\", variant \"" + variant + "\"");
        fyl::DefinitionRow plain = RowFor(name, variant);
        fyl::DefinitionRow hinted = RowFor(name, variant);
        fyl::PutKeyHint(&hinted, name.size(), variant.size());
        ASSERT_EQ(dbf_select(store.index, &plain), 0);
        ASSERT_EQ(dbf_select(store.index, &hinted), 0);
        EXPECT_STREQ(hinted.valueType, "FLOAT");
        EXPECT_STREQ(hinted.name, name.c_str());
        EXPECT_STREQ(hinted.variant, variant.c_str());
        // A hint made for another key finds nothing, rather than another row.
        if (name.size() < 63) {
          const std::string wrong = name + "x";
          fyl::DefinitionRow other = RowFor(wrong, variant);
          fyl::PutKeyHint(&other, wrong.size(), variant.size());
          memcpy(other.name, name.c_str(), name.size() + 1);
          EXPECT_NE(dbf_select(store.index, &other), 0);
        }
      }
    }
  }
}

// The index re-hashes every row when it grows and keeps no home slot, and
// an update that changes a key empties or tombstones the old slot: the
// library's pattern (a hinted select that misses, then the insert) through
// many doublings, with key-changing updates after hinted and plain selects
// in between, must leave every key found both ways and every old key gone.
TEST(StoreFastPath, KeysStayFoundThroughGrowthAndKeyChangingUpdates) {
  Store store;
  std::mt19937_64 random(20270102);
  std::vector<std::string> live;  // by row number
  std::vector<std::string> gone;
  auto hinted_row = [](const std::string& name, bool hint) {
    fyl::DefinitionRow row = RowFor(name, name.size() % 3 ? "#v" : "");
    if (hint) fyl::PutKeyHint(&row, name.size(), strlen(row.variant));
    return row;
  };
  auto check_all = [&](int op) {
    for (size_t i = 0; i < live.size(); ++i) {
      fyl::DefinitionRow plain = hinted_row(live[i], false);
      fyl::DefinitionRow hinted = hinted_row(live[i], true);
      ASSERT_EQ(dbf_select(store.index, &plain), 0) << live[i] << " after op " << op;
      ASSERT_EQ(dbf_select(store.index, &hinted), 0) << live[i] << " after op " << op;
      ASSERT_EQ(std::string(hinted.valueType), std::to_string(i));
    }
    for (const std::string& name : gone) {
      fyl::DefinitionRow hinted = hinted_row(name, true);
      ASSERT_NE(dbf_select(store.index, &hinted), 0) << name << " after op " << op;
    }
  };
  for (int op = 0; op < 60000; ++op) {
    if (live.empty() || random() % 3 != 0) {
      const std::string name = "Site." + std::to_string(op) + ".Flow";
      fyl::DefinitionRow row = hinted_row(name, true);
      ASSERT_NE(dbf_select(store.index, &row), 0) << op;
      strcpy(row.valueType, std::to_string(live.size()).c_str());
      ASSERT_EQ(dbf_insert(store.table, &row), 0) << op;
      live.push_back(name);
    } else {
      const size_t at = random() % live.size();
      fyl::DefinitionRow row = hinted_row(live[at], random() % 2 == 0);
      ASSERT_EQ(dbf_select(store.index, &row), 0) << op;
      const std::string name = "Moved." + std::to_string(op);
      fyl::DefinitionRow moved = hinted_row(name, false);
      memcpy(row.name, moved.name, sizeof row.name);
      memcpy(row.variant, moved.variant, sizeof row.variant);
      ASSERT_EQ(dbf_update(store.index, &row), 0) << op;
      gone.push_back(live[at]);
      live[at] = name;
    }
    if (op % 20000 == 19999) check_all(op);
  }
}

}  // namespace
