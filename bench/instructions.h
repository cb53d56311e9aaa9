// Instruction counts: they do not move with the machine's noise the way
// times do. The counting run executes under valgrind's callgrind
//
//   valgrind --tool=callgrind --combine-dumps=yes --callgrind-out-file=FILE
//            fyl_bench --fyl_count [--fyl_sizes=10000]
//
// and brackets each counted stretch with callgrind's client requests: the
// counters are zeroed where it starts and dumped, under a label that names
// the stretch and the operations it held, where it ends. The timed run reads
// FILE back (--fyl_instructions=FILE) and reports instructions per operation
// beside the times.

#ifndef FYL_BENCH_INSTRUCTIONS_H_
#define FYL_BENCH_INSTRUCTIONS_H_

#include <stdint.h>

#include <map>
#include <string>

namespace fyl_bench {

// Whether this program runs under callgrind, and was built able to talk to it.
bool UnderCallgrind();

// One counted stretch, from construction to destruction: `operations`
// operations (lines, keys) of what `name` names. The label is made before
// the counters are zeroed, so only the stretch itself is counted.
class Counted {
 public:
  Counted(const std::string& name, uint64_t operations);
  ~Counted();
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  std::string label_;
};

// Instructions per operation by stretch name, from callgrind's combined
// output. False when the file cannot be read or holds no counted stretch.
bool ReadCounts(const std::string& path, std::map<std::string, double>* perOperation);

}  // namespace fyl_bench

#endif  // FYL_BENCH_INSTRUCTIONS_H_
