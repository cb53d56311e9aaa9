// Load and lookup benchmarks of the library beside the straightforward
// implementations a host would otherwise have, and the floors of any reader,
// on generated definition files.
//
//   fyl_bench [--fyl_sizes=10000,100000,1000000] [--fyl_keys=100000]
//             [--fyl_check_only] [--fyl_no_memory] [--fyl_table=FILE]
//             [--fyl_files=DIR] [--fyl_instructions=FILE] [--fyl_count]
//             [Google Benchmark flags]
//
// Before anything is timed, every key of every mix is looked up in the
// library and in the two baselines, and the run fails unless all three give
// the same answer (result, value type, the three texts, precision). Resident
// memory is measured in a fresh process per store and size. After the
// benchmarks a summary in Markdown (medians when repetitions were asked for)
// goes to standard output and, with --fyl_table, to FILE; with
// --fyl_instructions it holds the instruction counts of an earlier counting
// run (--fyl_count, under callgrind: see instructions.h). The files are
// written to a scratch directory that is removed at the end, or to DIR.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselines.h"
#include "counting.h"
#include "floors.h"
#include "instructions.h"
#include "memory.h"
#include "run.h"
#include "subjects.h"
#include "summary.h"

namespace fyl_bench {
namespace {

struct Options {
  std::vector<size_t> sizes = {10000, 100000, 1000000};
  size_t keys = 100000;
  bool checkOnly = false;
  bool memory = true;
  bool count = false;
  std::string table;
  std::string instructions;
  std::string directory;  // where the files go; a scratch directory when empty
};

// --- the benchmarks ---

// A whole load into a new object; destroying it is not timed.
template <class S>
void LoadBenchmark(benchmark::State& state, SizeRun* run) {
  for (auto _ : state) {
    S* subject = new S;
    const int loaded = subject->Load(kLoadFilter, run->set.mainPath.c_str());
    state.PauseTiming();
    delete subject;
    if (loaded != 1) state.SkipWithError("the load failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(run->set.bytes));
  state.counters["lines"] = static_cast<double>(run->set.lines);
}

// The host reloading its file: every load after the first into one object.
template <class S>
void ReloadBenchmark(benchmark::State& state, SizeRun* run) {
  S subject;
  const char* path = run->set.mainPath.c_str();
  if (subject.Load(kLoadFilter, path) != 1) state.SkipWithError("the load failed");
  for (auto _ : state) {
    if (subject.Load(kLoadFilter, path) != 1) state.SkipWithError("the load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(run->set.bytes));
}

void FloorBenchmark(benchmark::State& state, SizeRun* run) {
  Floor floor;
  for (auto _ : state) {
    const int64_t a = floor.Read(run->set.includePath.c_str());
    const int64_t b = floor.Read(run->set.mainPath.c_str());
    if (a < 0 || b < 0) state.SkipWithError("cannot read the files");
    benchmark::DoNotOptimize(a + b);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(run->set.bytes));
}

// Fresh memory as large as the library's table, faulted in; unmapping it is
// not timed.
void FreshBenchmark(benchmark::State& state, SizeRun* run, bool huge) {
  for (auto _ : state) {
    void* mapping = FaultFresh(run->tableBytes, huge);
    state.PauseTiming();
    if (mapping == nullptr) state.SkipWithError("cannot map fresh memory");
    ReleaseFresh(mapping, run->tableBytes);
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(run->tableBytes) / 1e6;
}

template <class S>
void LookupBenchmark(benchmark::State& state, S* subject,
                     const std::vector<const char*>* keys) {
  const size_t n = keys->size();
  size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    const char *valueType, *text1, *text2, *text3;
    int precision;
    found += subject->Find((*keys)[i], &valueType, &text1, &text2, &text3, &precision);
    if (++i == n) i = 0;
  }
  benchmark::DoNotOptimize(found);
}

// Two dependent loads from random places of an array as large as the table:
// what a lookup that reads one index slot and then one row cannot beat.
void ChaseBenchmark(benchmark::State& state, SizeRun* run) {
  struct alignas(64) Line {
    size_t next;
    char pad[56];
  };
  const size_t count = std::max<size_t>(2, run->tableBytes / sizeof(Line));
  std::vector<Line> lines(count);
  // Sattolo's shuffle: one cycle through every line.
  uint64_t random = 88172645463325252ull;
  for (size_t i = 0; i < count; ++i) lines[i].next = i;
  for (size_t i = count - 1; i > 0; --i) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    std::swap(lines[i].next, lines[random % i].next);
  }
  size_t at = 0;
  for (auto _ : state) {
    at = lines[at].next;
    at = lines[at].next;
    benchmark::DoNotOptimize(at);
  }
  state.counters["MB"] = static_cast<double>(count * sizeof(Line)) / 1e6;
}

void Register(SizeRun* run) {
  const std::string n = "/" + std::to_string(run->size);
  auto timed = [](benchmark::internal::Benchmark* b) {
    b->UseRealTime()->Unit(benchmark::kMillisecond);
  };
  timed(benchmark::RegisterBenchmark(("load/floor" + n).c_str(), FloorBenchmark, run));
  timed(benchmark::RegisterBenchmark(("fresh" + n).c_str(), FreshBenchmark, run, false));
  if (HugePagesAvailable()) {
    timed(benchmark::RegisterBenchmark(("fresh-huge" + n).c_str(), FreshBenchmark, run,
                                       true));
  }
  timed(
      benchmark::RegisterBenchmark(("load/ours" + n).c_str(), LoadBenchmark<Ours>, run));
  timed(benchmark::RegisterBenchmark(("reload/ours" + n).c_str(), ReloadBenchmark<Ours>,
                                     run));
  timed(benchmark::RegisterBenchmark(("load/map" + n).c_str(),
                                     LoadBenchmark<MapDefinitions>, run));
  timed(benchmark::RegisterBenchmark(("load/sqlite" + n).c_str(),
                                     LoadBenchmark<SqliteDefinitions>, run));
  timed(benchmark::RegisterBenchmark(("load/flat" + n).c_str(),
                                     LoadBenchmark<FlatDefinitions>, run));
  timed(benchmark::RegisterBenchmark(("reload/flat" + n).c_str(),
                                     ReloadBenchmark<FlatDefinitions>, run));
  for (int mix = 0; mix < 3; ++mix) {
    const std::string kind = std::string("lookup/") + kMixes[mix];
    benchmark::RegisterBenchmark((kind + "/ours" + n).c_str(), LookupBenchmark<Ours>,
                                 run->ours.get(), &run->keys[mix])
        ->UseRealTime();
    benchmark::RegisterBenchmark((kind + "/map" + n).c_str(),
                                 LookupBenchmark<MapDefinitions>, run->map.get(),
                                 &run->keys[mix])
        ->UseRealTime();
    benchmark::RegisterBenchmark((kind + "/sqlite" + n).c_str(),
                                 LookupBenchmark<SqliteDefinitions>, run->sqlite.get(),
                                 &run->keys[mix])
        ->UseRealTime();
    benchmark::RegisterBenchmark((kind + "/flat" + n).c_str(),
                                 LookupBenchmark<FlatDefinitions>, run->flat.get(),
                                 &run->keys[mix])
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark(("chase" + n).c_str(), ChaseBenchmark, run)->UseRealTime();
}

// --- the times, kept for the summary ---

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  SummaryReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        errors_ = true;
        continue;
      }
      const std::string& name = run.run_name.function_name;
      const double ns = run.GetAdjustedRealTime() * UnitNanoseconds(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = ns;
      } else {
        samples_[name].push_back(ns);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Nanoseconds per iteration: the median of the repetitions.
  double Get(const std::string& name) const {
    auto median = medians_.find(name);
    if (median != medians_.end()) return median->second;
    auto samples = samples_.find(name);
    if (samples == samples_.end() || samples->second.empty()) return -1;
    std::vector<double> sorted = samples->second;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  bool errors() const { return errors_; }

 private:
  static double UnitNanoseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      default:
        return 1e9;
    }
  }
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> samples_;
  bool errors_ = false;
};

bool ParseOptions(int* argc, char** argv, Options* options) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    if (strncmp(arg, "--fyl_sizes=", 12) == 0) {
      options->sizes.clear();
      for (const char* p = arg + 12; *p;) {
        char* end;
        const unsigned long long n = strtoull(p, &end, 10);
        if (end == p || n < 20) return false;
        options->sizes.push_back(static_cast<size_t>(n));
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') return false;
      }
    } else if (strncmp(arg, "--fyl_keys=", 11) == 0) {
      options->keys = static_cast<size_t>(strtoull(arg + 11, nullptr, 10));
      if (options->keys == 0) return false;
    } else if (strcmp(arg, "--fyl_check_only") == 0) {
      options->checkOnly = true;
    } else if (strcmp(arg, "--fyl_no_memory") == 0) {
      options->memory = false;
    } else if (strcmp(arg, "--fyl_count") == 0) {
      options->count = true;
    } else if (strncmp(arg, "--fyl_table=", 12) == 0) {
      options->table = arg + 12;
    } else if (strncmp(arg, "--fyl_instructions=", 19) == 0) {
      options->instructions = arg + 19;
    } else if (strncmp(arg, "--fyl_files=", 12) == 0) {
      options->directory = arg + 12;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return true;
}

class TempDirectory {
 public:
  TempDirectory() {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/fyl-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) Fail("cannot make a scratch directory");
    path_ = buffer.data();
  }
  ~TempDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error)
      fprintf(stderr, "could not remove %s: %s\n", path_.c_str(),
              error.message().c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

int Main(int argc, char** argv) {
  // A child that measures the resident memory of one load.
  if (argc == 3 && strncmp(argv[1], "--fyl_memory=", 13) == 0 &&
      strncmp(argv[2], "--fyl_file=", 11) == 0) {
    return MemoryChild(argv[1] + 13, argv[2] + 11);
  }

  Options options;
  if (!ParseOptions(&argc, argv, &options)) {
    fprintf(stderr,
            "usage: fyl_bench [--fyl_sizes=N,N,...] [--fyl_keys=N] [--fyl_check_only] "
            "[--fyl_no_memory] [--fyl_table=FILE] [--fyl_files=DIR] "
            "[--fyl_instructions=FILE] [--fyl_count] [benchmark flags]\n");
    return 2;
  }
  std::map<std::string, double> instructions;
  if (!options.instructions.empty() && !ReadCounts(options.instructions, &instructions)) {
    Fail("no instruction counts in " + options.instructions);
  }
  TempDirectory scratch;
  const std::string directory =
      options.directory.empty() ? scratch.path() : options.directory;
  if (options.count) return RunCounting(directory, options.sizes, options.keys);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  std::vector<std::unique_ptr<SizeRun>> runs;
  for (size_t size : options.sizes) {
    std::unique_ptr<SizeRun> run = PrepareRun(directory, size, options.keys);
    fprintf(stderr, ", checking answers");
    CheckAnswers(run.get());
    fprintf(stderr, " (%zu keys a mix agree, %zu rows)", run->keys[0].size(), run->rows);
    if (options.memory && !options.checkOnly) {
      fprintf(stderr, ", measuring memory");
      for (int store = 0; store < kStoreCount; ++store) {
        MeasureMemory(kStores[store], run->set.mainPath, &run->retained[store],
                      &run->peak[store]);
      }
    }
    run->tableBytes =
        run->retained[0] > 0 ? static_cast<size_t>(run->retained[0]) : run->rows * 128;
    fprintf(stderr, "\n");
    runs.push_back(std::move(run));
  }
  printf(
      "answers check: the library and the three baselines agree on every key of every "
      "mix\n");
  if (options.checkOnly) return 0;

  for (const auto& run : runs) Register(run.get());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  Verdicts verdicts;
  const std::string table =
      Summary([&reporter](const std::string& name) { return reporter.Get(name); }, runs,
              instructions, &verdicts);
  printf("\n%s", table.c_str());
  if (!options.table.empty()) {
    FILE* file = fopen(options.table.c_str(), "w");
    if (file == nullptr) Fail("cannot write " + options.table);
    fputs(table.c_str(), file);
    fclose(file);
  }
  if (reporter.errors()) return 1;
  // A missed target against baseline 3 is told by the status alone: the
  // figures are written all the same.
  return verdicts.bindingMissed > 0 ? 3 : 0;
}

}  // namespace
}  // namespace fyl_bench

int main(int argc, char** argv) {
  return fyl_bench::Main(argc, argv);
}
