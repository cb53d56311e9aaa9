// fyl fmt as a person runs it: standard output, --check, --diff, --write
// and wrong calls, against the golden files under tests/fixtures/fmt/.
// FYL_UPDATE_GOLDEN=1 in the environment rewrites them from the tool's output
// instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fmt/formatter.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using fyl_test::GoldenCase;
using fyl_test::ReadAll;
using fyl_test::RunTool;
using fyl_test::ToolRun;

const char kGoldenDir[] = "tests/fixtures/fmt";

std::string Fixture(const std::string& name) {
  return (fs::path(FYL_SOURCE_DIR) / kGoldenDir / name).string();
}

// The tool in the fixtures' directory, `golden` in it what it must print.
GoldenCase InFixtures(const std::vector<std::string>& arguments,
                      const std::string& golden, int status) {
  return GoldenCase{golden, kGoldenDir, arguments, std::string(kGoldenDir) + "/" + golden,
                    status};
}

TEST(FmtCommand, PrintsTheFormattedFile) {
  for (const std::string name : {"plant", "crlf"}) {
    fyl_test::ExpectGoldenOutput(
        InFixtures({"fmt", name + ".fyl"}, name + ".formatted", 0));
    // A formatted file is formatted already.
    const std::string formatted = ReadAll(Fixture(name + ".formatted"));
    EXPECT_EQ(fyl_fmt::Format(formatted).text, formatted);
  }
  fyl_test::ToolCall fromInput{kGoldenDir, {"fmt", "-"}, Fixture("plant.fyl"), {}};
  ToolRun run = RunTool(fromInput);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ReadAll(Fixture("plant.formatted")));

  fyl_fmt::Options wide;
  wide.gap = 3;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"fmt", "--gap", "3", "plant.fyl"},
        std::vector<std::string>{"fmt", "plant.fyl", "--gap=3"}}) {
    ToolRun gap = RunTool(kGoldenDir, arguments);
    EXPECT_EQ(gap.status, 0);
    EXPECT_EQ(gap.out, fyl_fmt::Format(ReadAll(Fixture("plant.fyl")), wide).text);
  }
}

TEST(FmtCommand, CheckNamesTheFilesThatWouldChangeAndSaysWhyLinesStay) {
  fyl_test::ExpectGoldenOutput(
      InFixtures({"fmt", "--check", "plant.formatted", "kept.fyl", "plant.fyl"},
                 "check.expected", 1));

  // Lines that fyl check reports as read otherwise than they look: a
  // byte-order mark on a comment, comments of other syntaxes, carriage
  // returns alone.
  fyl_test::ExpectGoldenOutput(InFixtures(
      {"fmt", "--check", "misread.fyl", "cr-only.fyl"}, "misread.expected", 1));

  ToolRun clean = RunTool(kGoldenDir, {"fmt", "--check", "crlf.formatted"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
}

TEST(FmtCommand, DiffShowsTheChanges) {
  fyl_test::ExpectGoldenOutput(
      InFixtures({"fmt", "--diff", "plant.fyl", "plant.formatted"}, "plant.diff", 0));
  // Control bytes escaped as fyl check echoes them: a tab, an escape, a
  // carriage return alone, a byte-order mark.
  fyl_test::ExpectGoldenOutput(
      InFixtures({"fmt", "--diff", "misread.fyl"}, "misread.diff", 0));
}

TEST(FmtCommand, WriteRewritesOnlyTheFilesThatChange) {
  fyl_test::TempDir dir;
  const std::string plant = dir.Write("plant.fyl", ReadAll(Fixture("plant.fyl")));
  const std::string formatted = ReadAll(Fixture("plant.formatted"));
  const std::string tidy = dir.Write("tidy.fyl", formatted);
  fs::last_write_time(tidy, fs::file_time_type::clock::now() - std::chrono::hours(24));
  const auto longAgo = fs::last_write_time(tidy);  // as the file system keeps it
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                         fs::perms::group_read;  // Windows keeps only read-only
  fs::permissions(plant, mode);

  ToolRun run = RunTool(dir.path(), {"fmt", "--write", "plant.fyl", "tidy.fyl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadAll(plant), formatted);
#if !defined(_WIN32)
  EXPECT_EQ(fs::status(plant).permissions(), mode)
      << "the new file has other permissions";
#endif
  EXPECT_EQ(fs::last_write_time(tidy), longAgo) << "a formatted file was written";
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"plant.fyl", "tidy.fyl"}));

  // --check and --diff go with it.
  dir.Write("plant.fyl", ReadAll(Fixture("plant.fyl")));
  ToolRun both = RunTool(dir.path(), {"fmt", "--write", "--check", "plant.fyl"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out.substr(both.out.rfind('\n', both.out.size() - 2) + 1),
            "plant.fyl: would be reformatted\n");
  EXPECT_EQ(ReadAll(plant), formatted);
}

// docs/editors.md has CI run `fyl fmt --check` on every definition file: the
// shipped examples pass it, without a line left as written.
TEST(FmtCommand, TheShippedExamplesAreFormatted) {
  std::vector<std::string> call = {"fmt", "--check"};
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(FYL_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() == ".fyl")
      call.push_back(entry.path().filename().string());
  }
  ASSERT_GT(call.size(), 2u) << "no examples/*.fyl";
  ToolRun run = RunTool("examples", call);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// A wrong call is the tool's usage test (tests/tool_test.cc); a file that
// cannot be read is said, and the other files are still done.
TEST(FmtCommand, AFileThatCannotBeReadIsSaidAndTheOthersAreDone) {
  ToolRun run = RunTool(kGoldenDir, {"fmt", "--check", "missing.fyl", "crlf.fyl"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("fyl: missing.fyl: cannot be read: ") +
                         std::strerror(ENOENT) + "\n");
  EXPECT_EQ(run.out, "crlf.fyl: would be reformatted\n");
}

}  // namespace
