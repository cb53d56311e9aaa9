#include "instructions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FYL_BENCH_HAVE_CALLGRIND 1
#endif

namespace fyl_bench {

bool UnderCallgrind() {
#ifdef FYL_BENCH_HAVE_CALLGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

Counted::Counted(const std::string& name, uint64_t operations)
    : label_(name + " " + std::to_string(operations)) {
#ifdef FYL_BENCH_HAVE_CALLGRIND
  CALLGRIND_ZERO_STATS;
#endif
}

Counted::~Counted() {
#ifdef FYL_BENCH_HAVE_CALLGRIND
  CALLGRIND_DUMP_STATS_AT(label_.c_str());
#endif
}

bool ReadCounts(const std::string& path, std::map<std::string, double>* perOperation) {
  FILE* file = fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  // Each dump is a part: its trigger line names the stretch, and its first
  // "summary:" line holds the counts of its events, instructions first.
  static const char kTrigger[] = "desc: Trigger: Client Request: ";
  char line[4096];
  std::string name;
  double operations = 0;
  size_t found = 0;
  while (fgets(line, sizeof line, file) != nullptr) {
    if (strncmp(line, kTrigger, sizeof kTrigger - 1) == 0) {
      char* label = line + sizeof kTrigger - 1;
      label[strcspn(label, "\r\n")] = '\0';
      char* space = strrchr(label, ' ');
      if (space == nullptr) continue;
      *space = '\0';
      name = label;
      operations = strtod(space + 1, nullptr);
    } else if (!name.empty() && strncmp(line, "summary:", 8) == 0) {
      const double instructions = strtod(line + 8, nullptr);
      if (operations > 0) {
        (*perOperation)[name] = instructions / operations;
        ++found;
      }
      name.clear();
    }
  }
  fclose(file);
  return found > 0;
}

}  // namespace fyl_bench
