// The store's randomised cross-check against a plain model, over table shapes
// other than the main client's. Each shape takes another of the store's ways
// to pack, unpack, hash and compare a row: chunked texts described at run
// time rather than compiled for the client's layout, length headers wider
// than a byte, texts that are no whole chunks, more texts than a chunked
// table has; keys that the chunked index takes, over one to four chunks a
// column, and keys left to the general index, integers among them.

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "client_table.h"

namespace dbfast_test {
namespace {

struct Shape {
  const char* name;
  std::vector<int32_t> columns;            // kind and size pairs, then the end
  std::vector<std::vector<int32_t>> keys;  // one key list per index, each ending in -1
};

std::vector<int32_t> with_end(std::vector<int32_t> columns) {
  columns.push_back(DBF_KIND_END);
  columns.push_back(0);
  return columns;
}

std::vector<Shape> shapes() {
  const int32_t T = DBF_KIND_TEXT, I = DBF_KIND_INT;
  std::vector<int32_t> client(kClientColumns, kClientColumns + 22);  // no end
  std::vector<int32_t> nearly = client;
  nearly[21] = 48;  // the variant a chunk shorter
  std::vector<int32_t> seventeen;
  for (int i = 0; i < 17; ++i) seventeen.insert(seventeen.end(), {T, 16});
  seventeen.insert(seventeen.end(), {I, 0});
  return {
      // Chunked texts of every size, integers between them.
      {"Chunked",
       with_end({T, 16, I, 0, T, 32, I, 0, I, 0, T, 48, T, 64, I, 0}),
       {{2, 0, -1}, {5, -1}, {6, 3, -1}}},
      // The client's columns but one, a size that makes them not the client's;
      // a key of more texts than the chunked index takes.
      {"NearlyTheClients",
       with_end(nearly),
       {{0, 10, -1}, {1, 2, -1}, {0, 1, 2, 7, 8, -1}}},
      // The client's own table, with another chunked index beside its key.
      {"TheClientsOtherKeys", with_end(client), {{0, 10, -1}, {7, 2, -1}}},
      // A text past 255 bytes: two-byte lengths, chunked and other texts.
      {"Wide",
       with_end({T, 300, T, 16, I, 0, T, 32, T, 48, I, 0, T, 64, T, 20}),
       {{3, 5, -1}, {0, -1}, {4, 6, -1}}},
      // Texts that are no whole chunks, one past 64 bytes, a run of integers.
      {"Unchunked",
       with_end({T, 40, T, 8, I, 0, I, 0, I, 0, I, 0, I, 0, T, 100, T, 200}),
       {{1, 0, -1}, {7, -1}, {8, 3, -1}}},
      // One text more than a chunked table has.
      {"SeventeenTexts", with_end(seventeen), {{16, -1}, {17, 1, -1}}},
  };
}

// Where each column lies in the caller's row.
struct Columns {
  std::vector<int32_t> kinds;
  std::vector<size_t> sizes, offsets;
  size_t row_size = 0;
  explicit Columns(const std::vector<int32_t>& list) {
    for (size_t i = 0; list[i] != DBF_KIND_END; i += 2) {
      kinds.push_back(list[i]);
      sizes.push_back(list[i] == DBF_KIND_TEXT ? static_cast<size_t>(list[i + 1]) : 4);
      offsets.push_back(row_size);
      row_size += sizes.back();
    }
  }
};

using Row = std::vector<uint8_t>;

void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.name;
}

class DbfastShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(DbfastShapes, MixedOperationsMatchAModel) {
  const Shape& shape = GetParam();
  const Columns cols(shape.columns);
  std::mt19937_64 random(20250101);
  auto below = [&random](uint64_t n) { return static_cast<size_t>(random() % n); };
  const size_t kKeys = 400;  // distinct values a key column takes, so keys clash

  // Writes `text` into column c, with junk after its terminator when it is
  // shorter than the column.
  auto put_text = [&](Row& row, size_t c, const std::string& text) {
    uint8_t* at = row.data() + cols.offsets[c];
    memset(at, '#', cols.sizes[c]);
    memcpy(at, text.data(), text.size());
    if (text.size() < cols.sizes[c]) at[text.size()] = 0;
  };
  // Key texts come from a pool, of lengths from empty to the whole column.
  auto key_text = [&](size_t c, size_t id) {
    const size_t n = id * 7919 % (cols.sizes[c] + 1);
    std::string s;
    while (s.size() < n) s += "k" + std::to_string(id) + ".";
    s.resize(n);
    return s;
  };
  auto is_key = [&](size_t c) {
    for (const auto& key : shape.keys) {
      for (size_t k = 0; key[k] != -1; ++k) {
        if (static_cast<size_t>(key[k]) == c) return true;
      }
    }
    return false;
  };
  auto set_column = [&](Row& row, size_t c) {
    if (cols.kinds[c] == DBF_KIND_INT) {
      const int32_t value =
          is_key(c) ? static_cast<int32_t>(below(kKeys)) - static_cast<int32_t>(kKeys / 2)
                    : static_cast<int32_t>(random());
      memcpy(row.data() + cols.offsets[c], &value, 4);
    } else if (is_key(c)) {
      put_text(row, c, key_text(c, below(kKeys)));
    } else {
      std::string s(below(cols.sizes[c] + 1), ' ');
      for (char& ch : s) ch = static_cast<char>('!' + below(90));
      put_text(row, c, s);
    }
  };
  auto random_row = [&]() {
    Row row(cols.row_size);
    for (size_t c = 0; c < cols.kinds.size(); ++c) set_column(row, c);
    return row;
  };
  auto stored_form = [&](Row row) {
    for (size_t c = 0; c < cols.kinds.size(); ++c) {
      if (cols.kinds[c] != DBF_KIND_TEXT) continue;
      uint8_t* at = row.data() + cols.offsets[c];
      const size_t n = bounded_length(reinterpret_cast<const char*>(at), cols.sizes[c]);
      memset(at + n, 0, cols.sizes[c] - n);
    }
    return row;
  };
  // The key of index i as the model holds it: its columns' stored bytes.
  auto key_of = [&](size_t i, const Row& row) {
    std::string key;
    for (size_t k = 0; shape.keys[i][k] != -1; ++k) {
      const size_t c = static_cast<size_t>(shape.keys[i][k]);
      const char* at = reinterpret_cast<const char*>(row.data() + cols.offsets[c]);
      const size_t n =
          cols.kinds[c] == DBF_KIND_TEXT ? bounded_length(at, cols.sizes[c]) : 4;
      key.append(at, n);
      key.append(cols.sizes[c] - n, '\0');
    }
    return key;
  };
  auto copy_key = [&](size_t i, const Row& from, Row& to) {
    for (size_t k = 0; shape.keys[i][k] != -1; ++k) {
      const size_t c = static_cast<size_t>(shape.keys[i][k]);
      memcpy(to.data() + cols.offsets[c], from.data() + cols.offsets[c], cols.sizes[c]);
    }
  };

  void* table = dbf_createtable(kTableOptions, shape.columns.data());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(dbf_rowsize(table), static_cast<int32_t>(cols.row_size));
  const size_t n_indexes = shape.keys.size();
  std::vector<void*> indexes;
  for (const auto& key : shape.keys) {
    indexes.push_back(dbf_createindex(table, kIndexOptions, key.data()));
    ASSERT_NE(indexes.back(), nullptr);
  }
  std::vector<Row> rows;  // stored form, insertion order
  std::vector<std::map<std::string, size_t>> model(n_indexes);
  auto held_elsewhere = [&](const Row& row, size_t self) {
    for (size_t i = 0; i < n_indexes; ++i) {
      auto it = model[i].find(key_of(i, row));
      if (it != model[i].end() && it->second != self) return true;
    }
    return false;
  };
  auto check_all = [&](int op) {
    ASSERT_EQ(dbf_rowcount(table), static_cast<int64_t>(rows.size()));
    Row row(cols.row_size);
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(dbf_rowat(table, static_cast<int64_t>(r), row.data()), 0);
      ASSERT_EQ(row, rows[r]) << "position " << r << " after op " << op;
    }
  };

  const int kOps = 40000;
  for (int op = 0; op < kOps; ++op) {
    const size_t dice = below(1000);
    if (dice < 350) {  // insert, sometimes faulted, often after a select
      const Row row = random_row();
      const bool held = held_elsewhere(row, SIZE_MAX);
      if (below(2) == 0) {  // a select of its key that misses, or of another key
        const size_t i = below(n_indexes);
        Row probe = below(4) ? row : random_row();
        const bool hit = dbf_select(indexes[i], probe.data()) == 0;
        ASSERT_EQ(hit, model[i].count(key_of(i, probe)) != 0) << "op " << op;
      }
      const bool faulted = below(100) == 0;
      if (faulted) dbf_setfault(DBF_OP_INSERT, 1);
      const bool expect = !faulted && !held;
      ASSERT_EQ(dbf_insert(table, row.data()) == 0, expect) << "op " << op;
      if (expect) {
        for (size_t i = 0; i < n_indexes; ++i) model[i][key_of(i, row)] = rows.size();
        rows.push_back(stored_form(row));
      }
    } else if (dice < 750) {  // select through any index, of a held key or not
      const size_t i = below(n_indexes);
      Row query = random_row();
      if (!rows.empty() && below(4) != 0) copy_key(i, rows[below(rows.size())], query);
      const Row before = query;
      const auto it = model[i].find(key_of(i, query));
      const bool hit = dbf_select(indexes[i], query.data()) == 0;
      ASSERT_EQ(hit, it != model[i].end()) << "op " << op;
      ASSERT_EQ(query, hit ? rows[it->second] : before) << "op " << op;
    } else if (dice < 999) {  // select a stored row, change it, update
      if (rows.empty()) continue;
      const size_t i = below(n_indexes);
      const size_t at = below(rows.size());
      Row row = random_row();
      copy_key(i, rows[at], row);
      ASSERT_EQ(dbf_select(indexes[i], row.data()), 0) << "op " << op;
      ASSERT_EQ(row, rows[at]) << "op " << op;
      // Some columns anew: texts that grow or shrink the row, keys that move.
      const size_t changes = below(4);
      for (size_t n = 0; n < changes; ++n) set_column(row, below(cols.kinds.size()));
      if (below(8) == 0) {  // into the same buffer, which the update pairs by
        const Row fresh = random_row();
        memcpy(row.data(), fresh.data(), row.size());
      }
      const bool clash = held_elsewhere(row, at);
      const bool faulted = below(100) == 0;
      if (faulted) dbf_setfault(DBF_OP_UPDATE, 1);
      const bool expect = !clash && !faulted;
      ASSERT_EQ(dbf_update(indexes[i], row.data()) == 0, expect) << "op " << op;
      if (expect) {
        for (size_t j = 0; j < n_indexes; ++j) {
          model[j].erase(key_of(j, rows[at]));
          model[j][key_of(j, row)] = at;
        }
        rows[at] = stored_form(row);
      }
    } else {  // clear, rarely
      ASSERT_EQ(dbf_cleartable(table), 0);
      rows.clear();
      for (auto& m : model) m.clear();
    }
    if (op == kOps / 2) {  // every index made anew over the stored rows
      for (size_t i = 0; i < n_indexes; ++i) {
        ASSERT_EQ(dbf_dropindex(indexes[i]), 0);
        indexes[i] = dbf_createindex(table, kIndexOptions, shape.keys[i].data());
        ASSERT_NE(indexes[i], nullptr);
      }
    }
    if (op % 10000 == 9999) check_all(op);
  }
  dbf_clearfaults();
  dbf_droptable(table);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DbfastShapes, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace dbfast_test
