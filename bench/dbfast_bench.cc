// Micro benchmarks of the dbfast store on the main client's row: insert,
// select hit and miss, select + update, and resident memory per row.
//
// Rows carry typical content: a dotted name of about 30 characters, short
// texts, mostly no variant. A client looks keys up through one buffer,
// filling in the key columns, and so do these.

#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "client_row.h"
#include "dbfast.h"

namespace {

using dbfast_test::ClientRow;
const int32_t* const kColumns = dbfast_test::kClientColumns;
const int32_t* const kKey = dbfast_test::kClientKey;
const int32_t kTableOptions[] = {100, 50};
const int32_t kIndexOptions[] = {1, 1};

ClientRow make_row(int i) {
  ClientRow row;
  memset(&row, 0, sizeof row);
  snprintf(row.name, sizeof row.name, "Site%02d.Line%03d.Unit%04d.Val%d", i % 37, i % 501,
           i % 9973, i);
  snprintf(row.kind, sizeof row.kind, "%s", i % 3 ? "REAL" : "INTEGER");
  snprintf(row.scope, sizeof row.scope, "%s", i % 2 ? "global" : "plant.fyl");
  row.line = i;
  row.count = 1;
  snprintf(row.text1, sizeof row.text1, "%s", i % 4 ? "degC" : "bar(abs)");
  snprintf(row.text2, sizeof row.text2, "Temperature %d", i % 100);
  snprintf(row.text3, sizeof row.text3, "defs/area%02d.fyl", i % 50);
  if (i % 10 == 0) snprintf(row.variant, sizeof row.variant, "v2");
  return row;
}

std::vector<ClientRow> make_rows(int count) {
  std::vector<ClientRow> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back(make_row(i));
  return rows;
}

struct Key {
  char name[64];
  char variant[64];
};

// Keys of all the rows in a random order; with `miss`, keys of none.
std::vector<Key> make_keys(const std::vector<ClientRow>& rows, bool miss) {
  std::vector<Key> keys(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    memcpy(keys[i].name, rows[i].name, sizeof keys[i].name);
    memcpy(keys[i].variant, rows[i].variant, sizeof keys[i].variant);
    if (miss) keys[i].name[2] = '#';
  }
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  return keys;
}

void* make_table(const std::vector<ClientRow>& rows, void** index) {
  void* table = dbf_createtable(kTableOptions, kColumns);
  *index = dbf_createindex(table, kIndexOptions, kKey);
  for (const ClientRow& row : rows) dbf_insert(table, &row);
  return table;
}

long resident_kib() {
  long pages = 0, resident = -1;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    fclose(f);
  }
  return resident * 4;
}

void BM_Insert(benchmark::State& state) {
  const std::vector<ClientRow> rows = make_rows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    void* table = dbf_createtable(kTableOptions, kColumns);
    dbf_createindex(table, kIndexOptions, kKey);
    for (const ClientRow& row : rows) benchmark::DoNotOptimize(dbf_insert(table, &row));
    state.PauseTiming();
    dbf_droptable(table);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// range(0) rows in the table; range(1) keys looked up over and over (a hot
// set), or 0 for all of them in a random order; range(2) 1 for misses.
void BM_Select(benchmark::State& state) {
  const std::vector<ClientRow> rows = make_rows(static_cast<int>(state.range(0)));
  std::vector<Key> keys = make_keys(rows, state.range(2) != 0);
  if (state.range(1) > 0) keys.resize(static_cast<size_t>(state.range(1)));
  void* index = nullptr;
  void* table = make_table(rows, &index);
  ClientRow buffer = rows[0];
  size_t at = 0;
  for (auto _ : state) {
    const Key& key = keys[at];
    at = at + 1 == keys.size() ? 0 : at + 1;
    memcpy(buffer.name, key.name, sizeof buffer.name);
    memcpy(buffer.variant, key.variant, sizeof buffer.variant);
    benchmark::DoNotOptimize(dbf_select(index, &buffer));
  }
  dbf_droptable(table);
}

// The client's update: select a row, change a column, update it.
void BM_SelectUpdate(benchmark::State& state) {
  const std::vector<ClientRow> rows = make_rows(static_cast<int>(state.range(0)));
  const std::vector<Key> keys = make_keys(rows, false);
  void* index = nullptr;
  void* table = make_table(rows, &index);
  ClientRow buffer = rows[0];
  size_t at = 0;
  for (auto _ : state) {
    const Key& key = keys[at];
    at = at + 1 == keys.size() ? 0 : at + 1;
    memcpy(buffer.name, key.name, sizeof buffer.name);
    memcpy(buffer.variant, key.variant, sizeof buffer.variant);
    dbf_select(index, &buffer);
    buffer.count += 1;
    benchmark::DoNotOptimize(dbf_update(index, &buffer));
  }
  dbf_droptable(table);
}

// Not a timing: the resident memory a table of range(0) rows adds, per row,
// index included. Rows are made one at a time so that only the store grows.
void BM_ResidentBytesPerRow(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double per_row = 0;
  for (auto _ : state) {
    const long before = resident_kib();
    void* table = dbf_createtable(kTableOptions, kColumns);
    dbf_createindex(table, kIndexOptions, kKey);
    for (int i = 0; i < count; ++i) {
      const ClientRow row = make_row(i);
      dbf_insert(table, &row);
    }
    per_row = (resident_kib() - before) * 1024.0 / count;
    dbf_droptable(table);
  }
  state.counters["bytes_per_row"] = per_row;
}

// First, while the process's heap is still fresh.
BENCHMARK(BM_ResidentBytesPerRow)->Arg(100000)->Iterations(1);
BENCHMARK(BM_Insert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select)
    ->ArgNames({"rows", "hot", "miss"})
    ->Args({100000, 0, 0})
    ->Args({100000, 256, 0})
    ->Args({100000, 0, 1})
    ->Args({1000000, 0, 0});
BENCHMARK(BM_SelectUpdate)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
