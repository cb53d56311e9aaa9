// fyl fmt on what cannot be read: each is said with the file's name and why,
// with exit status 2, and the other files are still done. No file is read
// past the library's size limit, standard input included: the tool's own
// (4 GiB) is reached by a sparse file, and a lower one, set through
// FYL_TEST_FILE_SIZE_LIMIT, by endless inputs, so that none costs gigabytes.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using fyl_test::RunTool;
using fyl_test::TempDir;
using fyl_test::ToolCall;
using fyl_test::ToolRun;

const char kUnformatted[] = "A   FLOAT\n[BINDINGS]\n";

std::string Limit(unsigned long long bytes) {
  return "FYL_TEST_FILE_SIZE_LIMIT=" + std::to_string(bytes);
}

TEST(FmtRead, WhatCannotBeReadIsSaidAndTheOthersAreDone) {
  const std::string tooLarge = ", the most that fyl reads of a file";
  struct Case {
    const char* what;
    std::string path;   // in the scratch directory, or absolute; "-" for stdin
    std::string input;  // in the scratch directory, or absolute
    std::vector<std::string> environment;
    std::string why;  // "" when it is read
  } cases[] = {
    {"a missing file", "missing.fyl", "", {}, std::strerror(ENOENT)},
    {"a directory", "folder", "", {}, "it is a directory"},
    {"a file one byte past the limit",
     "1001.fyl",
     "",
     {Limit(1000)},
     "it holds more than 1000 bytes" + tooLarge},
    {"standard input one byte past the limit",
     "-",
     "1001.fyl",
     {Limit(1000)},
     "it holds more than 1000 bytes" + tooLarge},
    {"a file at the limit", "1000.fyl", "", {Limit(1000)}, ""},
#if !defined(_WIN32)
    {"/dev/zero",
     "/dev/zero",
     "",
     {Limit(1 << 20)},
     "it holds more than 1 MiB" + tooLarge},
    {"/dev/zero as standard input",
     "-",
     "/dev/zero",
     {Limit(1 << 20)},
     "it holds more than 1 MiB" + tooLarge},
    // Sparse: it takes no room on the disk, and its size fails it unread.
    {"a file past 4 GiB", "sparse.fyl", "", {}, "it holds more than 4 GiB" + tooLarge},
    {"a limit above 4 GiB, which is passed over",
     "sparse.fyl",
     "",
     {Limit(5ull << 30)},
     "it holds more than 4 GiB" + tooLarge},
#endif
#if defined(__linux__)
    {"a read error", "/proc/self/mem", "", {}, std::strerror(EIO)},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("ok.fyl", kUnformatted);
    fs::create_directory(dir.PathOf("folder"));
    dir.Write("1000.fyl", kUnformatted + std::string(1000 - strlen(kUnformatted), '\n'));
    dir.Write("1001.fyl", std::string(1001, '\n'));
#if !defined(_WIN32)
    if (c.path == "sparse.fyl") {
      dir.Write("sparse.fyl", kUnformatted);
      fs::resize_file(dir.PathOf("sparse.fyl"), (4ull << 30) + 1);
    }
#endif
    const std::string input = c.input.empty() ? "" : dir.PathOf(c.input);
    ToolRun run = RunTool(
        ToolCall{dir.path(), {"fmt", "--check", c.path, "ok.fyl"}, input, c.environment});
    const std::string name = c.path == "-" ? "<stdin>" : c.path;
    if (c.why.empty()) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, name + ": would be reformatted\nok.fyl: would be reformatted\n");
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "fyl: " + name + ": cannot be read: " + c.why + "\n");
      EXPECT_EQ(run.out, "ok.fyl: would be reformatted\n");
    }
  }
}

}  // namespace
