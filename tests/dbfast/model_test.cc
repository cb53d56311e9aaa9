// The store's randomised cross-check against a plain model of the table.

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client_table.h"

namespace dbfast_test {
namespace {

// Mixed inserts (half of them right after a select of their key, as the
// library inserts), selects through the indexes, key-changing and
// row-resizing updates, clears and injected faults, each checked against a
// plain model of the table; the whole table is compared now and then. Once
// with a second index over an integer column, once with the key index alone.
class DbfastModel : public ::testing::TestWithParam<bool> {};

TEST_P(DbfastModel, MixedOperationsMatchAModel) {
  const bool second_index = GetParam();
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
  void* by_line =
      second_index ? dbf_createindex(table, kIndexOptions, kLineKey) : nullptr;
  ASSERT_EQ(by_line != nullptr, second_index);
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
    if (!through_name && second_index && model_b.count(q.line))
      expected = model_b[q.line];
    return std::make_pair(q, expected);
  };

  const int kOps = 300000;
  for (int op = 0; op < kOps; ++op) {
    const int dice = below(1000);
    if (dice < 350) {  // insert, sometimes faulted
      const ClientRow row = random_row();
      const bool held =
          model_a.count(key_a(row)) || (second_index && model_b.count(row.line));
      if (below(2) == 0) {  // the select that finds nothing first, as a client would
        ClientRow probe = row;
        ASSERT_EQ(dbf_select(by_name, &probe) == 0, model_a.count(key_a(row)) != 0)
            << "op " << op;
      }
      const bool faulted = below(100) == 0;
      if (faulted) dbf_setfault(DBF_OP_INSERT, 1);
      const bool expect = !faulted && !held;
      ASSERT_EQ(dbf_insert(table, &row) == 0, expect) << "op " << op;
      if (expect) {
        model_a[key_a(row)] = rows.size();
        model_b[row.line] = rows.size();
        rows.push_back(stored_form(row));
      }
    } else if (dice < 750) {  // select through either index
      const bool through_name = dice < 650 || !second_index;
      auto query = query_for(through_name);
      ClientRow q = query.first;
      const ClientRow before = q;
      const bool hit = dbf_select(through_name ? by_name : by_line, &q) == 0;
      ASSERT_EQ(hit, query.second != SIZE_MAX) << "op " << op;
      ASSERT_TRUE(same_row(q, hit ? rows[query.second] : before)) << "op " << op;
    } else if (dice < 999) {  // select a stored row, change it, update
      if (rows.empty()) continue;
      const bool through_name = below(2) == 0 || !second_index;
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
      const bool clash =
          (model_a.count(new_a) && model_a[new_a] != at) ||
          (second_index && model_b.count(row.line) && model_b[row.line] != at);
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

INSTANTIATE_TEST_SUITE_P(Indexes, DbfastModel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "KeyAndLine" : "KeyAlone";
                         });

}  // namespace
}  // namespace dbfast_test
