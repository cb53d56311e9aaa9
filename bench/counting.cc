#include "counting.h"

#include <stdio.h>

#include "floors.h"
#include "instructions.h"
#include "run.h"

namespace fyl_bench {
namespace {

// What the lookup loop costs without a lookup: a call that answers nothing.
struct NoLookup {
  __attribute__((noinline)) int Find(const char* key, const char** valueType,
                                     const char** text1, const char** text2,
                                     const char** text3, int* precision) {
    asm volatile(""
                 :
                 : "r"(key), "r"(valueType), "r"(text1), "r"(text2), "r"(text3),
                   "r"(precision));
    return 0;
  }
};

int sink = 0;

template <class S>
void CountLookups(S* subject, const std::vector<const char*>& keys,
                  const std::string& name) {
  if (keys.empty()) return;
  int found = 0;
  {
    Counted counted(name, keys.size());
    for (const char* key : keys) {
      const char *valueType, *text1, *text2, *text3;
      int precision;
      found += subject->Find(key, &valueType, &text1, &text2, &text3, &precision);
    }
  }
  sink += found;
}

// A load into a new object, then a second one into the same object.
template <class S>
void CountLoads(const SizeRun& run, const char* store) {
  const std::string n = "/" + std::to_string(run.size);
  const char* path = run.set.mainPath.c_str();
  S* subject = new S;
  {
    Counted counted(std::string("load/") + store + n, run.set.definitionLines);
    sink += subject->Load(kLoadFilter, path);
  }
  {
    Counted counted(std::string("reload/") + store + n, run.set.definitionLines);
    sink += subject->Load(kLoadFilter, path);
  }
  delete subject;
}

void CountSize(SizeRun* run) {
  const std::string n = "/" + std::to_string(run->size);
  Floor floor;
  floor.Read(run->set.includePath.c_str());
  {
    Counted counted("load/floor" + n, run->set.definitionLines);
    sink += static_cast<int>(floor.Read(run->set.includePath.c_str()));
    sink += static_cast<int>(floor.Read(run->set.mainPath.c_str()));
  }
  CountLoads<Ours>(*run, "ours");
  CountLoads<MapDefinitions>(*run, "map");
  CountLoads<SqliteDefinitions>(*run, "sqlite");
  CountLoads<FlatDefinitions>(*run, "flat");

  // The fallback keys apart by the tries they take: two or three.
  std::vector<const char*> byTries[4];
  for (const char* key : run->keys[1]) {
    Ask(run->map.get(), key);
    const int tries = run->map->LastTries();
    if (tries == 2 || tries == 3) byTries[tries].push_back(key);
  }
  NoLookup none;
  CountLookups(&none, run->keys[0], "lookup/loop" + n);
  for (int mix = 0; mix < 3; ++mix) {
    const std::string kind = std::string("lookup/") + kMixes[mix];
    CountLookups(run->ours.get(), run->keys[mix], kind + "/ours" + n);
    CountLookups(run->map.get(), run->keys[mix], kind + "/map" + n);
    CountLookups(run->sqlite.get(), run->keys[mix], kind + "/sqlite" + n);
    CountLookups(run->flat.get(), run->keys[mix], kind + "/flat" + n);
  }
  for (int tries = 2; tries <= 3; ++tries) {
    const std::string kind = "lookup/fallback" + std::to_string(tries);
    CountLookups(run->ours.get(), byTries[tries], kind + "/ours" + n);
    CountLookups(run->map.get(), byTries[tries], kind + "/map" + n);
    CountLookups(run->sqlite.get(), byTries[tries], kind + "/sqlite" + n);
    CountLookups(run->flat.get(), byTries[tries], kind + "/flat" + n);
  }
}

}  // namespace

int RunCounting(const std::string& directory, const std::vector<size_t>& sizes,
                size_t keys) {
  if (!UnderCallgrind()) {
    fprintf(stderr,
            "fyl_bench: --fyl_count counts under callgrind: valgrind --tool=callgrind "
            "--combine-dumps=yes --callgrind-out-file=FILE fyl_bench --fyl_count\n");
    return 2;
  }
  for (size_t size : sizes) {
    std::unique_ptr<SizeRun> run = PrepareRun(directory, size, keys);
    fprintf(stderr, ", counting\n");
    CountSize(run.get());
  }
  printf("instructions counted (%d)\n", sink & 1);
  return 0;
}

}  // namespace fyl_bench
