// What no reader of the format beats, measured on the same files as the
// library: reading and splitting the files (Floor), and faulting in the
// fresh memory a table of the library's size occupies (FaultFresh), which
// every load into a new object pays on top.

#ifndef FYL_BENCH_FLOORS_H_
#define FYL_BENCH_FLOORS_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace fyl_bench {

// Reads a file in blocks into one buffer that it keeps from call to call and
// finds every line with memchr, twice, as the passes of a load must: the
// first pass over the whole file (the header pass and the bindings pass
// after it), the second up to the bindings header (the definitions pass). It
// looks at each line's first bytes, no more: the least a reader must do to
// tell definition lines from comments, blank lines and section headers.
class Floor {
 public:
  Floor();
  // The definition lines the second pass saw, or -1 when the file cannot be
  // read.
  int64_t Read(const char* path);

 private:
  int64_t Pass(int fd, bool definitions);
  std::vector<char> buffer_;
};

// Whether transparent huge pages can be asked for with madvise here.
bool HugePagesAvailable();

// Maps `bytes` of fresh anonymous memory and writes one byte a page, as a
// load fills a new table. With `huge`, the mapping past its first 2 MB asks
// for transparent huge pages, the way the store backs its large regions.
// Returns the mapping (null if it cannot be made) for ReleaseFresh.
void* FaultFresh(size_t bytes, bool huge);
void ReleaseFresh(void* mapping, size_t bytes);

}  // namespace fyl_bench

#endif  // FYL_BENCH_FLOORS_H_
