// The counting run (fyl_bench --fyl_count, under callgrind): the
// instructions of each load and each lookup mix, per definition line and per
// key, in the library, both baselines and the floor. See instructions.h.

#ifndef FYL_BENCH_COUNTING_H_
#define FYL_BENCH_COUNTING_H_

#include <stddef.h>

#include <string>
#include <vector>

namespace fyl_bench {

// Counts on the files of each size, written into `directory`. Returns the
// process's exit status: 2 when not run under callgrind.
int RunCounting(const std::string& directory, const std::vector<size_t>& sizes,
                size_t keys);

}  // namespace fyl_bench

#endif  // FYL_BENCH_COUNTING_H_
