// The figures of a run as Markdown tables: loads, lookups, instruction
// counts, memory, and every target beside the value measured for it.

#ifndef FYL_BENCH_SUMMARY_H_
#define FYL_BENCH_SUMMARY_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run.h"

namespace fyl_bench {

// The median nanoseconds per iteration of the benchmark named, or a negative
// number when it did not run.
using Times = std::function<double(const std::string& benchmark)>;

struct Verdicts {
  int judged = 0;
  int held = 0;
  // The targets against baseline 3, which fail scripts/bench.sh when one
  // misses.
  int bindingJudged = 0;
  int bindingMissed = 0;
};

// `instructions`: instructions per operation by counted stretch (see
// instructions.h), possibly empty. Targets are judged only on the sizes they
// are set for (10000, 100000, 1000000 definitions).
std::string Summary(const Times& times, const std::vector<std::unique_ptr<SizeRun>>& runs,
                    const std::map<std::string, double>& instructions,
                    Verdicts* verdicts);

}  // namespace fyl_bench

#endif  // FYL_BENCH_SUMMARY_H_
