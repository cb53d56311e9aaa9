// Resident memory of a load, each store and file in a fresh process (this
// program run again as `fyl_bench --fyl_memory=STORE --fyl_file=PATH`), so
// that nothing an earlier load left behind is counted or reused.

#ifndef FYL_BENCH_MEMORY_H_
#define FYL_BENCH_MEMORY_H_

#include <string>

namespace fyl_bench {

// In the child: loads `path` into a new object of `store` (ours, map,
// sqlite) and prints two numbers: the resident bytes the load left, and the
// load's peak resident bytes, both above the process's resident size before
// the load. Returns the process's exit status.
int MemoryChild(const char* store, const char* path);

// Runs the child for `store` and `path`; fails the run when it fails.
void MeasureMemory(const char* store, const std::string& path, double* retained,
                   double* peak);

}  // namespace fyl_bench

#endif  // FYL_BENCH_MEMORY_H_
