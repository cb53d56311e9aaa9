// Generated plant files for the tools' benchmarks: nine lines in ten
// define a name (dotted, of a unit and a signal), one in ten is a binding
// line of ten items, each naming a defined name; one file, no includes.

#ifndef FYL_BENCH_PLANT_FILE_H_
#define FYL_BENCH_PLANT_FILE_H_

#include <stddef.h>

#include <string>

namespace fyl_bench {

// The text of a plant file of `lines` lines (a bindings header among them).
std::string PlantText(size_t lines);

}  // namespace fyl_bench

#endif  // FYL_BENCH_PLANT_FILE_H_
