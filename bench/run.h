// One size of the benchmarks: its generated files, its key mixes, the loaded
// stores the lookups run against, and what was measured of it outside the
// timings.

#ifndef FYL_BENCH_RUN_H_
#define FYL_BENCH_RUN_H_

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

#include "baselines.h"
#include "flat_baseline.h"
#include "generator.h"
#include "subjects.h"

namespace fyl_bench {

extern const char* const kMixes[3];  // exact, fallback, miss
enum { kStoreCount = 4 };
extern const char* const kStores[kStoreCount];  // ours, map, sqlite, flat

struct SizeRun {
  size_t size = 0;
  GeneratedSet set;
  // Each mix's keys lie end to end in one buffer, in the order they are
  // looked up, so that reading a key costs the same in every store and the
  // stores' own memory accesses are what the lookups measure.
  std::vector<char> keyText[3];
  std::vector<const char*> keys[3];
  std::unique_ptr<Ours> ours;
  std::unique_ptr<MapDefinitions> map;
  std::unique_ptr<SqliteDefinitions> sqlite;
  std::unique_ptr<FlatDefinitions> flat;
  size_t rows = 0;
  // Per store (kStores), each from a fresh process: the resident bytes the
  // load left, per row, and the load's peak resident bytes above the process
  // before it. Negative when not measured.
  double retained[kStoreCount] = {-1, -1, -1, -1};
  double peak[kStoreCount] = {-1, -1, -1, -1};
  // The library's resident table: what the chase and the fresh pages run over.
  size_t tableBytes = 0;
};

// Fails the run with `message` on standard error.
[[noreturn]] void Fail(const std::string& message);

// Writes the files of `size` definitions into `directory` with `keys` keys a
// mix, and loads them into the library and both baselines.
std::unique_ptr<SizeRun> PrepareRun(const std::string& directory, size_t size,
                                    size_t keys);

// Fails the run unless the library and the three baselines give the same answer
// for every key of every mix, each key takes the tries its mix says, and the
// library and baseline 1 agree on every defined key.
void CheckAnswers(SizeRun* run);

}  // namespace fyl_bench

#endif  // FYL_BENCH_RUN_H_
