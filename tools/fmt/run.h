// What `fyl fmt` does with its files, once the command line is read: the
// files formatted, printed, compared, shown as a diff or rewritten, and the
// exit status.

#ifndef FYL_TOOLS_FMT_RUN_H_
#define FYL_TOOLS_FMT_RUN_H_

#include <string>
#include <vector>

#include "fmt/formatter.h"

namespace fyl_fmt {

struct RunOptions {
  Options format;
  bool check = false;  // name the files that would change, and why lines stay
  bool write = false;  // rewrite the files that change
  bool diff = false;   // show the changes
};

// Formats each file ("-": standard input, which `write` must not name), read
// as fmt/read_input.h bounds it and rewritten as fmt/rewrite_file.h keeps
// it. With none of check, write and diff, prints each formatted text on
// standard output. Returns 0; 1 when `check` and a file would change; 2 when
// a file cannot be read, formatted for want of memory, or rewritten (said on
// standard error with the file's name and why; the other files are still
// done).
int Run(const RunOptions& options, const std::vector<std::string>& files);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_RUN_H_
