// The tool reads each file once, through the load, and never past the
// library's size limit: a FIFO written once, named on the command line or
// included, is checked, looked up and dumped as a file is (a second opening
// would wait for a writer that is gone), and a file past 4 GiB fails at
// once, with the reason, as the library fails it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "fifo_writer.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

using fyl_test::RunTool;
using fyl_test::ToolCall;
using fyl_test::ToolRun;

struct ReadCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out, err;
};

// The FIFO holds a finding (a marker line) whose echo can only come from
// the bytes the load read.
const char kPipeText[] = "A FLOAT\n[Bindings]\n[BINDINGS]\n";
const char kMarker[] =
    ":2:1: warning: '[Bindings]' is not the bindings header, which is '[BINDINGS]' in "
    "capitals at the start of the line; it is read as a definition line; did you mean "
    "'[BINDINGS]'? [marker]\n"
    " 2 | [Bindings]\n"
    "   | ^~~~~~~~~~\n";

#if !defined(_WIN32)
TEST(ToolReadsOnce, AFifoWrittenOnce) {
  const std::string noHeader =
      "fyl: pipe.fyl: the load failed: the file has no '[BINDINGS]' line\n";
  const ReadCase cases[] = {
      {"check, named",
       {"check", "pipe.fyl"},
       1,
       "pipe.fyl" + std::string(kMarker) + "1 warning in 1 file\n",
       ""},
      {"check, included",
       {"check", "main.fyl"},
       1,
       "pipe.fyl" + std::string(kMarker) +
           "main.fyl:1:10: note: included from here\n1 warning in 1 file\n",
       ""},
      {"lookup, included",
       {"lookup", "main.fyl", "A", "B"},
       0,
       "A: FLOAT \"\" \"\" \"\" precision 2\nB: INT \"\" \"\" \"\" precision -1\n",
       ""},
      // A failed load says why from what it read itself.
      {"lookup, no header", {"lookup", "pipe.fyl", "A"}, 2, "", noHeader},
      {"lookup --explain, no header",
       {"lookup", "--explain", "pipe.fyl", "A"},
       2,
       "",
       noHeader},
      {"dump, no header",
       {"dump", "pipe.fyl"},
       2,
       "name\tvariant\tvalueType\tvalueClass\tlength\tprecision\tbindCount\tfalseFlag\t"
       "text1\ttext2\ttext3\n",
       noHeader},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    fyl_test::TempDir dir;
    dir.Write("main.fyl", "[INCLUDE pipe.fyl]\nB INT\n[BINDINGS]\n");
    const bool failing = c.status == 2;
    ToolRun run;
    {
      fyl_test::FifoWriter pipe(dir.PathOf("pipe.fyl"),
                                failing ? "A FLOAT\n" : kPipeText);
      run = RunTool(ToolCall{dir.path(), c.arguments, "", {}});
    }
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}
#endif

// A file that tells a size past the limit is refused before a byte of it is
// read: sparse, it costs no disk, and reading it would take seconds and
// gigabytes.
TEST(ToolReadsWithinTheLimit, AFileOverFourGibibytesFailsAtOnce) {
  fyl_test::TempDir dir;
  const std::string big = dir.PathOf("big.fyl");
  std::ofstream(big, std::ios::binary).close();
  std::filesystem::resize_file(big, (4ull << 30) + 1);
  dir.Write("main.fyl", "[INCLUDE big.fyl]\nB INT\n[BINDINGS]\n");
  const std::string tooLarge = "it is larger than 4 GiB, the most a load reads";
  const std::string failed =
      "fyl: big.fyl: the load failed: the file cannot be read: " + tooLarge + "\n";
  const ReadCase cases[] = {
      {"check",
       {"check", "big.fyl"},
       2,
       "big.fyl: error: the file cannot be read: " + tooLarge +
           " [unreadable]\n1 error in 1 file\n",
       ""},
      {"check, included",
       {"check", "main.fyl"},
       2,
       "main.fyl:1:10: error: included file 'big.fyl' is found but cannot be read to its "
       "end (" +
           tooLarge +
           "), so the load fails there [include-unreadable]\n"
           " 1 | [INCLUDE big.fyl]\n"
           "   |          ^~~~~~~\n"
           "1 error in 1 file\n",
       ""},
      {"lookup", {"lookup", "big.fyl", "A"}, 2, "", failed},
      {"lookup --explain", {"lookup", "--explain", "big.fyl", "A"}, 2, "", failed},
      {"dump, included",
       {"dump", "main.fyl"},
       2,
       "name\tvariant\tvalueType\tvalueClass\tlength\tprecision\tbindCount\tfalseFlag\t"
       "text1\ttext2\ttext3\n",
       "fyl: main.fyl: the load failed: included file 'big.fyl' is found but cannot be "
       "read to its end: " +
           tooLarge + "\n"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(ToolCall{dir.path(), c.arguments, "", {}});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // Standard input is read as the library reads a file.
  ToolRun input = RunTool(ToolCall{dir.path(), {"check", "-"}, big, {}});
  EXPECT_EQ(input.status, 2);
  EXPECT_EQ(input.out, "");
  EXPECT_EQ(input.err, "fyl: standard input cannot be read: " + tooLarge + "\n");
}

#if defined(__linux__)

// Memory that runs out while the bytes of a file are kept ends the check
// with a message naming the file and exit status 2, not with an abort.
TEST(ToolReadsWithinTheLimit, TooLittleMemoryNamesTheFile) {
  fyl_test::TempDir dir;
  dir.Write("lines.fyl", std::string(32 << 20, '\n'));
  ToolCall call{dir.path(), {"check", "lines.fyl"}, "", {}};
#if defined(FYL_TEST_ADDRESS_SANITIZER)
  // Its shadow takes terabytes of address space: a limit on each allocation.
  const char* given = std::getenv("ASAN_OPTIONS");
  call.environment.push_back(std::string("ASAN_OPTIONS=") +
                             (given != nullptr ? std::string(given) + ":" : "") +
                             "allocator_may_return_null=1:max_allocation_size_mb=8");
#else
  call.addressSpace = 24 << 20;  // room for the tool, not for the file's bytes
#endif
  ToolRun run = RunTool(call);
#if defined(FYL_TEST_ADDRESS_SANITIZER)
  // It tells of the allocation it refused, on a line of its own.
  const std::string refused = "AddressSanitizer failed to allocate";
  for (size_t at; (at = run.err.find(refused)) != std::string::npos;) {
    size_t start = run.err.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    run.err.erase(start, run.err.find('\n', at) + 1 - start);
  }
#endif
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "fyl: lines.fyl: there is too little memory to check it\n");
}
#endif

}  // namespace
