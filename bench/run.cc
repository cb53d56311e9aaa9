#include "run.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fyl_bench {

const char* const kMixes[3] = {"exact", "fallback", "miss"};
const char* const kStores[kStoreCount] = {"ours", "map", "sqlite", "flat"};

namespace {
const uint64_t kSeed = 20261222;
}  // namespace

void Fail(const std::string& message) {
  fprintf(stderr, "\nfyl_bench: FAILED: %s\n", message.c_str());
  fflush(stderr);
  exit(1);
}

std::unique_ptr<SizeRun> PrepareRun(const std::string& directory, size_t size,
                                    size_t keys) {
  auto run = std::make_unique<SizeRun>();
  run->size = size;
  fprintf(stderr, "fyl_bench: %zu definitions: generating", size);
  if (!Generate(directory, size, keys, kSeed, &run->set)) {
    Fail("cannot write the generated files");
  }
  for (int mix = 0; mix < 3; ++mix) {
    const std::vector<std::string>& mixKeys = mix == 0   ? run->set.exact
                                              : mix == 1 ? run->set.fallback
                                                         : run->set.miss;
    size_t bytes = 0;
    for (const std::string& key : mixKeys) bytes += key.size() + 1;
    run->keyText[mix].resize(bytes);
    char* at = run->keyText[mix].data();
    for (const std::string& key : mixKeys) {
      memcpy(at, key.c_str(), key.size() + 1);
      run->keys[mix].push_back(at);
      at += key.size() + 1;
    }
  }
  fprintf(stderr, ", loading");
  run->ours = std::make_unique<Ours>();
  run->map = std::make_unique<MapDefinitions>();
  run->sqlite = std::make_unique<SqliteDefinitions>();
  run->flat = std::make_unique<FlatDefinitions>();
  const char* path = run->set.mainPath.c_str();
  if (run->ours->Load(kLoadFilter, path) != 1) Fail("the library's load failed");
  if (run->map->Load(kLoadFilter, path) != 1) Fail("the unordered_map load failed");
  if (run->sqlite->Load(kLoadFilter, path) != 1) Fail("the SQLite load failed");
  if (run->flat->Load(kLoadFilter, path) != 1) Fail("the flat_hash_map load failed");
  if (run->flat->rows() != run->map->rows())
    Fail("the flat_hash_map load kept other rows");
  run->rows = run->map->rows();
  return run;
}

void CheckAnswers(SizeRun* run) {
  for (int mix = 0; mix < 3; ++mix) {
    for (const char* key : run->keys[mix]) {
      const Answer ours = Ask(run->ours.get(), key);
      const Answer map = Ask(run->map.get(), key);
      const int tries = run->map->LastTries();
      const Answer sqlite = Ask(run->sqlite.get(), key);
      const Answer flat = Ask(run->flat.get(), key);
      if (!(ours == map) || !(ours == sqlite) || !(ours == flat)) {
        Fail(std::string("answers differ for key \"") + key + "\" (" + kMixes[mix] +
             ", size " + std::to_string(run->size) +
             "):\n  library:       " + ours.Show() + "\n  unordered_map: " + map.Show() +
             "\n  sqlite:        " + sqlite.Show() + "\n  flat_hash_map: " + flat.Show());
      }
      const bool fits = mix == 0   ? map.found && tries == 1
                        : mix == 1 ? map.found && (tries == 2 || tries == 3)
                                   : !map.found && tries >= 3 && tries <= 5;
      if (!fits) {
        Fail(std::string("key \"") + key + "\" does not belong in the " + kMixes[mix] +
             " mix (found " + std::to_string(map.found) + " after " +
             std::to_string(tries) + " tries)");
      }
    }
  }
  // Every defined key, not only the sampled ones, answers alike in the
  // library and the first and third baselines.
  for (const std::string& key : run->set.defined) {
    const Answer ours = Ask(run->ours.get(), key.c_str());
    const Answer map = Ask(run->map.get(), key.c_str());
    const Answer flat = Ask(run->flat.get(), key.c_str());
    if (!(ours == map) || !(ours == flat) || !ours.found) {
      Fail("answers differ for defined key \"" + key + "\": library " + ours.Show() +
           ", unordered_map " + map.Show() + ", flat_hash_map " + flat.Show());
    }
  }
}

}  // namespace fyl_bench
