// Load and lookup benchmarks of the library beside the straightforward
// implementations a host would otherwise have, on generated definition files.
//
//   fyl_bench [--fyl_sizes=10000,100000,1000000] [--fyl_keys=100000]
//             [--fyl_check_only] [--fyl_no_memory] [--fyl_table=FILE]
//             [--fyl_files=DIR]
//             [Google Benchmark flags]
//
// Before anything is timed, every key of every mix is looked up in the
// library and in the two baselines, and the run fails unless all three give
// the same answer (result, value type, the three texts, precision). Resident
// memory per row is measured in a fresh process per store and size. After
// the benchmarks a summary in Markdown (medians when repetitions were asked
// for) goes to standard output and, with --fyl_table, to FILE. The files are
// written to a scratch directory that is removed at the end, or to DIR.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselines.h"
#include "fyl/fyl.h"
#include "generator.h"

namespace fyl_bench {
namespace {

const uint64_t kSeed = 20261222;

// The library through its public interface, as a host holds it.
class Ours final {
 public:
  Ours() {
    FylFactoryCreate(&handle_);
    lib_ = static_cast<OrvKit::OrvFylLib*>(handle_);
  }
  ~Ours() { FylFactoryDelete(&handle_); }
  Ours(const Ours&) = delete;
  Ours& operator=(const Ours&) = delete;
  int Load(const char* filter, const char* path) {
    return lib_ == nullptr ? 0 : lib_->LoadDefinitions(filter, path);
  }
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision) {
    return lib_->FindDefinition(key, valueType, text1, text2, text3, precision);
  }

 private:
  void* handle_ = nullptr;
  OrvKit::OrvFylLib* lib_ = nullptr;
};

struct Answer {
  int found = 0;
  std::string valueType, text1, text2, text3;
  int precision = 0;

  bool operator==(const Answer& other) const {
    return found == other.found &&
           (found == 0 || (valueType == other.valueType && text1 == other.text1 &&
                           text2 == other.text2 && text3 == other.text3 &&
                           precision == other.precision));
  }
  std::string Show() const {
    if (!found) return "not found";
    return valueType + " \"" + text1 + "\" \"" + text2 + "\" \"" + text3 +
           "\" precision " + std::to_string(precision);
  }
};

template <class S>
Answer Ask(S* subject, const char* key) {
  Answer answer;
  const char *valueType = nullptr, *text1 = nullptr, *text2 = nullptr, *text3 = nullptr;
  int precision = 0;
  answer.found = subject->Find(key, &valueType, &text1, &text2, &text3, &precision);
  if (answer.found) {
    answer.valueType = valueType;
    answer.text1 = text1;
    answer.text2 = text2;
    answer.text3 = text3;
    answer.precision = precision;
  }
  return answer;
}

struct Options {
  std::vector<size_t> sizes = {10000, 100000, 1000000};
  size_t keys = 100000;
  bool checkOnly = false;
  bool memory = true;
  std::string table;
  std::string directory;  // where the files go; a scratch directory when empty
};

const char* const kMixes[] = {"exact", "fallback", "miss"};

// Everything about one size: its files, its key mixes, the loaded stores the
// lookups run against, and the measured memory.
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
  size_t rows = 0;
  double memory[3] = {-1, -1, -1};  // bytes per row: ours, map, sqlite
  size_t chaseBytes = 0;
};

[[noreturn]] void Fail(const std::string& message) {
  fprintf(stderr, "\nfyl_bench: FAILED: %s\n", message.c_str());
  fflush(stderr);
  exit(1);
}

// --- resident memory, in a fresh process ---

long ResidentBytes() {
  FILE* file = fopen("/proc/self/statm", "r");
  if (file == nullptr) return -1;
  long pages = 0, resident = 0;
  const int n = fscanf(file, "%ld %ld", &pages, &resident);
  fclose(file);
  return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

template <class S>
int MemoryChild(const char* path) {
  S subject;
  const long before = ResidentBytes();
  if (subject.Load(kLoadFilter, path) != 1) return 1;
  const long after = ResidentBytes();
  printf("%ld\n", after - before);
  return 0;
}

std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  buffer[n] = '\0';
  return buffer;
}

double MeasureMemory(const char* store, const std::string& path, size_t rows) {
  const std::string command =
      "'" + SelfPath() + "' --fyl_memory=" + store + " --fyl_file='" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) Fail("cannot start " + command);
  long bytes = -1;
  const int n = fscanf(pipe, "%ld", &bytes);
  if (pclose(pipe) != 0 || n != 1) Fail("memory measurement failed: " + command);
  return static_cast<double>(bytes) / static_cast<double>(rows);
}

// --- the answers check ---

void CheckAnswers(SizeRun* run) {
  for (int mix = 0; mix < 3; ++mix) {
    for (const char* key : run->keys[mix]) {
      const Answer ours = Ask(run->ours.get(), key);
      const Answer map = Ask(run->map.get(), key);
      const int tries = run->map->LastTries();
      const Answer sqlite = Ask(run->sqlite.get(), key);
      if (!(ours == map) || !(ours == sqlite)) {
        Fail(std::string("answers differ for key \"") + key + "\" (" + kMixes[mix] +
             ", size " + std::to_string(run->size) +
             "):\n  library:       " + ours.Show() + "\n  unordered_map: " + map.Show() +
             "\n  sqlite:        " + sqlite.Show());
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
  // library and the first baseline.
  for (const std::string& key : run->set.defined) {
    const Answer ours = Ask(run->ours.get(), key.c_str());
    const Answer map = Ask(run->map.get(), key.c_str());
    if (!(ours == map) || !ours.found) {
      Fail("answers differ for defined key \"" + key + "\": library " + ours.Show() +
           ", unordered_map " + map.Show());
    }
  }
}

// --- the benchmarks ---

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

void FloorBenchmark(benchmark::State& state, SizeRun* run) {
  std::vector<Row> rows(run->set.definitionLines + 16);
  memset(rows.data(), 1, rows.size() * sizeof(Row));
  for (auto _ : state) {
    const int64_t a = FloorLoad(run->set.includePath.c_str(), &rows);
    const int64_t b = FloorLoad(run->set.mainPath.c_str(), &rows);
    benchmark::DoNotOptimize(a + b);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(run->set.bytes));
  state.counters["lines"] = static_cast<double>(run->set.lines);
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
  const size_t count = std::max<size_t>(2, run->chaseBytes / sizeof(Line));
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

// --- the summary ---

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

std::string Format(const char* format, double value) {
  if (value < 0) return "–";
  char buffer[64];
  snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Summary(const SummaryReporter& r,
                    const std::vector<std::unique_ptr<SizeRun>>& runs,
                    std::vector<std::string>* verdicts) {
  std::string out;
  const char* const stores[] = {"ours", "map", "sqlite"};
  auto name = [](const char* kind, const char* store, size_t size) {
    return std::string(kind) + "/" + store + "/" + std::to_string(size);
  };
  // Targets are judged on files of 10000 definitions and more; a smoke run
  // on tiny files judges nothing.
  bool judged = false;
  auto verdict = [&](bool ok, const std::string& text) {
    if (!judged) return;
    verdicts->push_back(std::string(ok ? "holds " : "MISSED") + "  " + text);
  };

  out += "Load (median time of a whole load: both files, every pass)\n\n";
  out +=
      "| definitions | MB | lines | floor | library | unordered_map | SQLite | "
      "library ÷ map | library ÷ SQLite |\n";
  out += "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  double nsPerLineSmall = -1, nsPerLineLarge = -1;
  for (const auto& run : runs) {
    judged = run->size >= 10000;
    const double mb = static_cast<double>(run->set.bytes) / 1e6;
    const double lines = static_cast<double>(run->set.lines);
    auto cell = [&](const std::string& benchmark) {
      const double ns = r.Get(benchmark);
      if (ns < 0) return std::string("–");
      return Format("%.0f MB/s", mb / (ns / 1e9)) + ", " +
             Format("%.1f ns/line", ns / lines);
    };
    const double ours = r.Get(name("load", "ours", run->size));
    const double map = r.Get(name("load", "map", run->size));
    const double sqlite = r.Get(name("load", "sqlite", run->size));
    out += "| " + std::to_string(run->size) + " | " + Format("%.1f", mb) + " | " +
           std::to_string(run->set.lines) + " | " +
           cell(name("load", "floor", run->size)) + " | " +
           cell(name("load", "ours", run->size)) + " | " +
           cell(name("load", "map", run->size)) + " | " +
           cell(name("load", "sqlite", run->size)) + " | " +
           Format("%.1f×", ours > 0 && map > 0 ? map / ours : -1) + " | " +
           Format("%.1f×", ours > 0 && sqlite > 0 ? sqlite / ours : -1) + " |\n";
    if (ours > 0 && map > 0) {
      verdict(map / ours >= 20, "load " + std::to_string(run->size) + ": " +
                                    Format("%.1f", map / ours) +
                                    "× baseline 1 (target 20×)");
    }
    if (ours > 0 && sqlite > 0) {
      verdict(sqlite / ours >= 60, "load " + std::to_string(run->size) + ": " +
                                       Format("%.1f", sqlite / ours) +
                                       "× baseline 2 (target 60×)");
    }
    if (ours > 0 && run->size == 10000) nsPerLineSmall = ours / lines;
    if (ours > 0 && run->size == 1000000) nsPerLineLarge = ours / lines;
  }
  if (nsPerLineSmall > 0 && nsPerLineLarge > 0) {
    judged = true;
    verdict(nsPerLineLarge <= 1.3 * nsPerLineSmall,
            "scaling: " + Format("%.1f", nsPerLineLarge) + " ns/line at 1000000 vs " +
                Format("%.1f", nsPerLineSmall) + " at 10000 = " +
                Format("%.2f", nsPerLineLarge / nsPerLineSmall) + "× (target ≤ 1.3×)");
  }

  out += "\nLookup (median ns per key)\n\n";
  out +=
      "| definitions | mix | library | unordered_map | SQLite | library ÷ map | "
      "library ÷ SQLite | two dependent loads |\n";
  out += "|---:|---|---:|---:|---:|---:|---:|---:|\n";
  for (const auto& run : runs) {
    judged = run->size >= 10000;
    const double chase = r.Get("chase/" + std::to_string(run->size));
    for (const char* mix : kMixes) {
      const std::string kind = std::string("lookup/") + mix;
      const double ours = r.Get(name(kind.c_str(), "ours", run->size));
      const double map = r.Get(name(kind.c_str(), "map", run->size));
      const double sqlite = r.Get(name(kind.c_str(), "sqlite", run->size));
      out += "| " + std::to_string(run->size) + " | " + mix + " | " +
             Format("%.1f", ours) + " | " + Format("%.1f", map) + " | " +
             Format("%.0f", sqlite) + " | " +
             Format("%.3f", ours > 0 && map > 0 ? ours / map : -1) + " | " +
             Format("1/%.0f", ours > 0 && sqlite > 0 ? sqlite / ours : -1) + " | " +
             Format("%.1f", chase) + " |\n";
      const bool large = run->size >= 1000000;
      if (ours > 0 && map > 0) {
        const double limit = large ? 0.4 : 0.2;
        verdict(ours <= limit * map,
                "lookup " + std::string(mix) + " " + std::to_string(run->size) + ": " +
                    Format("%.3f", ours / map) + "× baseline 1 (target ≤ " +
                    Format("%.1f", limit) + "×)");
      }
      if (ours > 0 && sqlite > 0 && !large) {
        verdict(ours * 30 <= sqlite,
                "lookup " + std::string(mix) + " " + std::to_string(run->size) + ": 1/" +
                    Format("%.0f", sqlite / ours) + " of baseline 2 (target ≤ 1/30)");
      }
    }
  }

  out += "\nResident memory after the load (bytes per row, fresh process each)\n\n";
  out += "| definitions | rows | library | unordered_map | SQLite |\n";
  out += "|---:|---:|---:|---:|---:|\n";
  for (const auto& run : runs) {
    judged = run->size >= 10000;
    out += "| " + std::to_string(run->size) + " | " + std::to_string(run->rows) + " | " +
           Format("%.0f", run->memory[0]) + " | " + Format("%.0f", run->memory[1]) +
           " | " + Format("%.0f", run->memory[2]) + " |\n";
    if (run->size >= 100000 && run->memory[0] > 0 && run->memory[2] > 0) {
      verdict(run->memory[0] <= run->memory[2],
              "memory " + std::to_string(run->size) + ": " +
                  Format("%.0f", run->memory[0]) + " bytes/row vs baseline 2 " +
                  Format("%.0f", run->memory[2]) + " (target ≤ baseline 2)");
    }
  }
  (void)stores;
  return out;
}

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
    } else if (strncmp(arg, "--fyl_table=", 12) == 0) {
      options->table = arg + 12;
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
    const std::string command = "rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0)
      fprintf(stderr, "could not remove %s\n", path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

int Main(int argc, char** argv) {
  // A child that measures the resident memory of one load.
  if (argc == 3 && strncmp(argv[1], "--fyl_memory=", 13) == 0 &&
      strncmp(argv[2], "--fyl_file=", 11) == 0) {
    const char* store = argv[1] + 13;
    const char* path = argv[2] + 11;
    if (strcmp(store, "ours") == 0) return MemoryChild<Ours>(path);
    if (strcmp(store, "map") == 0) return MemoryChild<MapDefinitions>(path);
    if (strcmp(store, "sqlite") == 0) return MemoryChild<SqliteDefinitions>(path);
    return 2;
  }

  Options options;
  if (!ParseOptions(&argc, argv, &options)) {
    fprintf(stderr,
            "usage: fyl_bench [--fyl_sizes=N,N,...] [--fyl_keys=N] [--fyl_check_only] "
            "[--fyl_no_memory] [--fyl_table=FILE] [--fyl_files=DIR] [benchmark flags]\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  TempDirectory scratch;
  const std::string directory =
      options.directory.empty() ? scratch.path() : options.directory;
  std::vector<std::unique_ptr<SizeRun>> runs;
  for (size_t size : options.sizes) {
    auto run = std::make_unique<SizeRun>();
    run->size = size;
    fprintf(stderr, "fyl_bench: %zu definitions: generating", size);
    if (!Generate(directory, size, options.keys, kSeed, &run->set)) {
      Fail("cannot write the generated files");
    }
    for (int mix = 0; mix < 3; ++mix) {
      const std::vector<std::string>& keys = mix == 0   ? run->set.exact
                                             : mix == 1 ? run->set.fallback
                                                        : run->set.miss;
      size_t bytes = 0;
      for (const std::string& key : keys) bytes += key.size() + 1;
      run->keyText[mix].resize(bytes);
      char* at = run->keyText[mix].data();
      for (const std::string& key : keys) {
        memcpy(at, key.c_str(), key.size() + 1);
        run->keys[mix].push_back(at);
        at += key.size() + 1;
      }
    }
    fprintf(stderr, ", loading");
    run->ours = std::make_unique<Ours>();
    run->map = std::make_unique<MapDefinitions>();
    run->sqlite = std::make_unique<SqliteDefinitions>();
    const char* path = run->set.mainPath.c_str();
    if (run->ours->Load(kLoadFilter, path) != 1) Fail("the library's load failed");
    if (run->map->Load(kLoadFilter, path) != 1) Fail("the unordered_map load failed");
    if (run->sqlite->Load(kLoadFilter, path) != 1) Fail("the SQLite load failed");
    run->rows = run->map->rows();
    fprintf(stderr, ", checking answers");
    CheckAnswers(run.get());
    fprintf(stderr, " (%zu keys a mix agree, %zu rows)", run->keys[0].size(), run->rows);
    if (options.memory && !options.checkOnly) {
      fprintf(stderr, ", measuring memory");
      run->memory[0] = MeasureMemory("ours", run->set.mainPath, run->rows);
      run->memory[1] = MeasureMemory("map", run->set.mainPath, run->rows);
      run->memory[2] = MeasureMemory("sqlite", run->set.mainPath, run->rows);
    }
    // The chase runs over as many bytes as the library's table holds.
    run->chaseBytes =
        run->memory[0] > 0
            ? static_cast<size_t>(run->memory[0] * static_cast<double>(run->rows))
            : run->rows * 128;
    fprintf(stderr, "\n");
    runs.push_back(std::move(run));
  }
  printf(
      "answers check: the library and both baselines agree on every key of every mix\n");
  if (options.checkOnly) return 0;

  for (const auto& owned : runs) {
    SizeRun* run = owned.get();
    const std::string n = "/" + std::to_string(run->size);
    benchmark::RegisterBenchmark(("load/floor" + n).c_str(), FloorBenchmark, run)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load/ours" + n).c_str(), LoadBenchmark<Ours>, run)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load/map" + n).c_str(), LoadBenchmark<MapDefinitions>,
                                 run)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load/sqlite" + n).c_str(),
                                 LoadBenchmark<SqliteDefinitions>, run)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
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
    }
    benchmark::RegisterBenchmark(("chase" + n).c_str(), ChaseBenchmark, run)
        ->UseRealTime();
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<std::string> verdicts;
  const std::string table = Summary(reporter, runs, &verdicts);
  printf("\n%s\n", table.c_str());
  for (const std::string& v : verdicts) printf("%s\n", v.c_str());
  if (!options.table.empty()) {
    FILE* file = fopen(options.table.c_str(), "w");
    if (file == nullptr) Fail("cannot write " + options.table);
    fputs(table.c_str(), file);
    fputs("\nTargets:\n\n", file);
    for (const std::string& v : verdicts) fprintf(file, "    %s\n", v.c_str());
    fclose(file);
  }
  return reporter.errors() ? 1 : 0;
}

}  // namespace
}  // namespace fyl_bench

int main(int argc, char** argv) {
  return fyl_bench::Main(argc, argv);
}
