// What the store's tests share: the main client's row, its table and key
// lists, the way the tests fill rows (junk after every terminator, which the
// store must neither compare nor keep), and a fixture holding one table with
// its key index.

#ifndef FYL_TESTS_DBFAST_CLIENT_TABLE_H_
#define FYL_TESTS_DBFAST_CLIENT_TABLE_H_

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "client_row.h"
#include "dbfast.h"
#include "dbfast_faults.h"

namespace dbfast_test {

const int32_t kLineKey[] = {3, -1};
const int32_t kTableOptions[] = {100, 50};
const int32_t kIndexOptions[] = {1, 1};

inline size_t bounded_length(const char* text, size_t size) {
  const void* nul = memchr(text, 0, size);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
}

// Writes `text` into a column with junk after its terminator, which the store
// must neither compare nor keep.
template <size_t N>
inline void put(char (&column)[N], const std::string& text) {
  memset(column, '#', N);
  memcpy(column, text.data(), text.size() < N ? text.size() : N);
  if (text.size() < N) column[text.size()] = '\0';
}

template <size_t N>
inline void zero_pad(char (&column)[N]) {
  const size_t n = bounded_length(column, N);
  memset(column + n, 0, N - n);
}

template <size_t N>
inline std::string text_of(const char (&column)[N]) {
  return std::string(column, bounded_length(column, N));
}

// What the store hands back for a row that was stored from `row`.
inline ClientRow stored_form(ClientRow row) {
  zero_pad(row.name);
  zero_pad(row.kind);
  zero_pad(row.scope);
  zero_pad(row.text1);
  zero_pad(row.text2);
  zero_pad(row.text3);
  zero_pad(row.variant);
  return row;
}

inline ClientRow client_row(const std::string& name, const std::string& variant = "",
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
inline ClientRow client_query(const std::string& name, const std::string& variant = "") {
  ClientRow row;
  memset(&row, 0xC3, sizeof row);
  put(row.name, name);
  put(row.variant, variant);
  return row;
}

inline bool same_row(const ClientRow& a, const ClientRow& b) {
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

}  // namespace dbfast_test

#endif  // FYL_TESTS_DBFAST_CLIENT_TABLE_H_
