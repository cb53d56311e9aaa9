// `fyl check` beside the library's own load of the same file, in one run,
// as ratios: each is a fresh process (the library's load is this program run
// again as `fyl_check_bench --fyl_load=PATH`), timed from its start to its
// end, with its peak resident memory as the system counts it (ru_maxrss), so
// that both pay alike for starting, for their code and for ending.
//
//   fyl_check_bench [--fyl_lines=1000000] [--fyl_unknown_lines=100000]
//                   [--fyl_unknown=1400] [--fyl_repetitions=5]
//                   [--fyl_files=DIR] [--fyl_table=FILE]
//
// On generated plant files (GeneratePlant): a clean check of --fyl_lines
// lines against the load of that file, and the check of --fyl_unknown_lines
// lines of which --fyl_unknown bound names are slips that no definition
// answers, each with a "did you mean", against the clean check of as many
// lines. The figures are medians of the repetitions, which run interleaved.
// The run fails unless the clean checks find nothing and the other finds
// every unknown name. The table goes to standard output and, with
// --fyl_table, to FILE.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "generator.h"
#include "subjects.h"

namespace fyl_bench {
namespace {

// The same filter as a check given none.
const char kAllFilter[] = "[ALL]";
const uint64_t kSeed = 20260101;

struct Options {
  size_t lines = 1000000;
  size_t unknownLines = 100000;
  size_t unknown = 1400;
  int repetitions = 5;
  std::string directory;
  std::string table;
};

[[noreturn]] void Fail(const std::string& message) {
  fprintf(stderr, "\nfyl_check_bench: FAILED: %s\n", message.c_str());
  exit(1);
}

std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  buffer[n] = '\0';
  return buffer;
}

struct Cost {
  double seconds = 0;
  double bytes = 0;  // peak resident
  int status = -1;
};

// Runs `argv` without a shell, its standard output into `output`.
Cost Measure(const std::vector<std::string>& args, const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child;
  const int spawned =
      posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail("cannot start " + args[0]);
  int status = 0;
  rusage usage;
  if (wait4(child, &status, 0, &usage) != child) Fail("lost " + args[0]);
  clock_gettime(CLOCK_MONOTONIC, &end);
  Cost cost;
  cost.seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                 static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  cost.bytes = static_cast<double>(usage.ru_maxrss) * 1024;
  cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return cost;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What one subject cost over the repetitions.
struct Series {
  std::vector<double> seconds, bytes;
  void Add(const Cost& cost) {
    seconds.push_back(cost.seconds);
    bytes.push_back(cost.bytes);
  }
};

size_t CountLines(const std::string& path, const char* containing) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  size_t count = 0;
  char line[65536];
  while (fgets(line, sizeof line, file) != nullptr) {
    if (strstr(line, containing) != nullptr) ++count;
  }
  fclose(file);
  return count;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* flag) -> const char* {
      const size_t n = strlen(flag);
      return arg.compare(0, n, flag) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--fyl_lines=")) {
      options->lines = strtoull(v, nullptr, 10);
    } else if (const char* v = value("--fyl_unknown_lines=")) {
      options->unknownLines = strtoull(v, nullptr, 10);
    } else if (const char* v = value("--fyl_unknown=")) {
      options->unknown = strtoull(v, nullptr, 10);
    } else if (const char* v = value("--fyl_repetitions=")) {
      options->repetitions = atoi(v);
    } else if (const char* v = value("--fyl_files=")) {
      options->directory = v;
    } else if (const char* v = value("--fyl_table=")) {
      options->table = v;
    } else {
      fprintf(stderr, "fyl_check_bench: unknown flag %s\n", argv[i]);
      return false;
    }
  }
  return options->lines > 0 && options->unknownLines > 0 && options->repetitions > 0;
}

std::string Figure(double value, const char* format) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

std::string Row(const std::string& what, double a, double b, double target,
                const char* unit, double scale) {
  const double ratio = a / b;
  return "| " + what + " | " + Figure(a / scale, "%.2f") + " " + unit + " | " +
         Figure(b / scale, "%.2f") + " " + unit + " | " + Figure(ratio, "%.2f") +
         "x | at most " + Figure(target, "%.1f") +
         "x: " + (ratio <= target ? "holds" : "**missed**") + " |\n";
}

int Main(int argc, char** argv) {
  if (argc == 2 && strncmp(argv[1], "--fyl_load=", 11) == 0) {
    Ours ours;
    return ours.Load(kAllFilter, argv[1] + 11) == 1 ? 0 : 1;
  }
  if (argc == 5 && strcmp(argv[1], "--fyl_generate") == 0) {
    PlantFile file;
    const bool written = GeneratePlant(argv[2], strtoull(argv[3], nullptr, 10),
                                       strtoull(argv[4], nullptr, 10), kSeed, &file);
    if (written) {
      printf("%s %llu %llu %llu %llu %llu\n", file.path.c_str(),
             static_cast<unsigned long long>(file.bytes),
             static_cast<unsigned long long>(file.lines),
             static_cast<unsigned long long>(file.definitions),
             static_cast<unsigned long long>(file.items),
             static_cast<unsigned long long>(file.unknown));
    }
    return written ? 0 : 1;
  }
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  namespace fs = std::filesystem;
  const bool scratch = options.directory.empty();
  std::string directory = options.directory;
  if (scratch) {
    char pattern[] = "/tmp/fyl_check_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("cannot make a scratch directory");
    directory = pattern;
  }
  fprintf(stderr, "fyl_check_bench: generating the plant files\n");
  const std::string self = SelfPath();
  // Each file is written by a child of its own: the peak resident memory a
  // child reports starts from its parent's, which must stay that of a
  // small program.
  auto generate = [&](size_t lines, size_t unknown) {
    const std::string listing = directory + "/generated.txt";
    Cost cost = Measure({self, "--fyl_generate", directory, std::to_string(lines),
                         std::to_string(unknown)},
                        listing);
    PlantFile file;
    FILE* in = fopen(listing.c_str(), "r");
    char path[4096];
    unsigned long long bytes = 0, count = 0, definitions = 0, items = 0, unknowns = 0;
    const int n = in != nullptr ? fscanf(in, "%4095s %llu %llu %llu %llu %llu", path,
                                         &bytes, &count, &definitions, &items, &unknowns)
                                : 0;
    if (in != nullptr) fclose(in);
    if (cost.status != 0 || n != 6) Fail("cannot write the plant files in " + directory);
    file.path = path;
    file.bytes = bytes;
    file.lines = count;
    file.definitions = definitions;
    file.items = items;
    file.unknown = unknowns;
    return file;
  };
  const PlantFile big = generate(options.lines, 0);
  const PlantFile clean = generate(options.unknownLines, 0);
  const PlantFile unknown = generate(options.unknownLines, options.unknown);
  const std::string tool = FYL_TOOL_PATH;
  const std::string output = directory + "/check_output.txt";
  Series load, check, cleanCheck, unknownCheck;
  for (int r = 0; r < options.repetitions; ++r) {
    fprintf(stderr, "fyl_check_bench: repetition %d of %d\n", r + 1, options.repetitions);
    Cost cost = Measure({self, "--fyl_load=" + big.path}, "/dev/null");
    if (cost.status != 0) Fail("the library's load of " + big.path + " failed");
    load.Add(cost);
    cost = Measure({tool, "check", big.path}, output);
    if (cost.status != 0) Fail("fyl check finds something in the clean " + big.path);
    check.Add(cost);
    cost = Measure({tool, "check", clean.path}, output);
    if (cost.status != 0) Fail("fyl check finds something in the clean " + clean.path);
    cleanCheck.Add(cost);
    cost = Measure({tool, "check", unknown.path}, output);
    const size_t told = CountLines(output, "[unknown-name]");
    const size_t suggested = CountLines(output, "did you mean");
    if (cost.status != 1 || told != unknown.unknown || suggested != told) {
      Fail("fyl check tells " + std::to_string(told) + " unknown names (" +
           std::to_string(suggested) + " with a suggestion) in " + unknown.path +
           ", not " + std::to_string(unknown.unknown));
    }
    unknownCheck.Add(cost);
  }
  if (scratch) {
    std::error_code error;
    fs::remove_all(directory, error);
  }

  char heading[512];
  snprintf(heading, sizeof heading,
           "`fyl check` beside the library's own load (`fyl_check_bench`, medians of %d "
           "runs, each a fresh process): a clean plant file of %zu lines (%.0f MB, %zu "
           "definitions, %zu binding items), and one of %zu lines with %zu of its %zu "
           "bound names unknown, each with a suggestion.\n\n",
           options.repetitions, static_cast<size_t>(big.lines), big.bytes / 1e6,
           static_cast<size_t>(big.definitions), static_cast<size_t>(big.items),
           static_cast<size_t>(unknown.lines), static_cast<size_t>(unknown.unknown),
           static_cast<size_t>(unknown.items));
  std::string table = heading;
  table += "| measured | fyl check | against | ratio | target |\n";
  table += "|---|---:|---:|---:|---|\n";
  const std::string lines = std::to_string(options.lines);
  table += Row("time, clean check of " + lines + " lines / the library's load",
               Median(check.seconds), Median(load.seconds), 3.0, "s", 1);
  table += Row("peak memory, clean check of " + lines + " lines / the library's load",
               Median(check.bytes), Median(load.bytes), 3.0, "MB", 1e6);
  table += Row("time, check of " + std::to_string(options.unknownLines) + " lines with " +
                   std::to_string(unknown.unknown) + " unknown names / clean check",
               Median(unknownCheck.seconds), Median(cleanCheck.seconds), 1.5, "s", 1);
  fputs(table.c_str(), stdout);
  if (!options.table.empty()) {
    FILE* file = fopen(options.table.c_str(), "w");
    if (file == nullptr || fputs(table.c_str(), file) < 0 || fclose(file) != 0) {
      Fail("cannot write " + options.table);
    }
  }
  return 0;
}

}  // namespace
}  // namespace fyl_bench

int main(int argc, char** argv) {
  return fyl_bench::Main(argc, argv);
}
