// fyl fmt as a person runs it: standard output, --check, --diff, --write
// and wrong calls, against the golden files under tests/fixtures/fmt/.
// FYL_UPDATE_GOLDEN=1 in the environment rewrites them from the tool's output
// instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmt/formatter.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  return fyl_test::ReadFile(path.string());
}

// The tool run in `directory` with `arguments` and `input`; what kept it from
// running or ending, if anything, is added to its standard error, where every
// case looks.
fyl_test::ProgramRun RunTool(const fs::path& directory,
                             const std::vector<std::string>& arguments,
                             const std::string& input = "") {
  fyl_test::ProgramRun run =
      fyl_test::RunProgram(FYL_TOOL_PATH, arguments, directory.string(), input);
  if (!run.problem.empty()) run.err += "[the tool: " + run.problem + "]";
  return run;
}

const fs::path kGoldenDir = fs::path(FYL_SOURCE_DIR) / "tests/fixtures/fmt";

void ExpectGolden(const std::string& text, const std::string& golden) {
  const char* update = std::getenv("FYL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(kGoldenDir / golden, std::ios::binary) << text;
  }
  EXPECT_EQ(text, ReadAll(kGoldenDir / golden)) << golden;
}

TEST(FmtCommand, PrintsTheFormattedFile) {
  for (const char* name : {"plant", "crlf"}) {
    fyl_test::ProgramRun run = RunTool(kGoldenDir, {"fmt", std::string(name) + ".fyl"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ExpectGolden(run.out, std::string(name) + ".formatted");
    // A formatted file is formatted already.
    EXPECT_EQ(fyl_fmt::Format(run.out).text, run.out);
  }
  fyl_test::ProgramRun fromInput =
      RunTool(kGoldenDir, {"fmt", "-"}, ReadAll(kGoldenDir / "plant.fyl"));
  EXPECT_EQ(fromInput.status, 0);
  EXPECT_EQ(fromInput.out, ReadAll(kGoldenDir / "plant.formatted"));

  fyl_fmt::Options wide;
  wide.gap = 3;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"fmt", "--gap", "3", "plant.fyl"},
        std::vector<std::string>{"fmt", "plant.fyl", "--gap=3"}}) {
    fyl_test::ProgramRun gap = RunTool(kGoldenDir, arguments);
    EXPECT_EQ(gap.status, 0);
    EXPECT_EQ(gap.out, fyl_fmt::Format(ReadAll(kGoldenDir / "plant.fyl"), wide).text);
  }
}

TEST(FmtCommand, CheckNamesTheFilesThatWouldChangeAndSaysWhyLinesStay) {
  fyl_test::ProgramRun run =
      RunTool(kGoldenDir, {"fmt", "--check", "plant.formatted", "kept.fyl", "plant.fyl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  ExpectGolden(run.out, "check.expected");

  fyl_test::ProgramRun clean = RunTool(kGoldenDir, {"fmt", "--check", "crlf.formatted"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
}

TEST(FmtCommand, DiffShowsTheChanges) {
  fyl_test::ProgramRun run =
      RunTool(kGoldenDir, {"fmt", "--diff", "plant.fyl", "plant.formatted"});
  EXPECT_EQ(run.status, 0);
  ExpectGolden(run.out, "plant.diff");
}

TEST(FmtCommand, WriteRewritesOnlyTheFilesThatChange) {
  fyl_test::TempDir dir;
  const std::string plant = dir.Write("plant.fyl", ReadAll(kGoldenDir / "plant.fyl"));
  const std::string formatted = ReadAll(kGoldenDir / "plant.formatted");
  const std::string tidy = dir.Write("tidy.fyl", formatted);
  fs::last_write_time(tidy, fs::file_time_type::clock::now() - std::chrono::hours(24));
  const auto longAgo = fs::last_write_time(tidy);  // as the file system keeps it
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                         fs::perms::group_read;  // Windows keeps only read-only
  fs::permissions(plant, mode);

  fyl_test::ProgramRun run =
      RunTool(dir.path(), {"fmt", "--write", "plant.fyl", "tidy.fyl"});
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
  dir.Write("plant.fyl", ReadAll(kGoldenDir / "plant.fyl"));
  fyl_test::ProgramRun both =
      RunTool(dir.path(), {"fmt", "--write", "--check", "plant.fyl"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out.substr(both.out.rfind('\n', both.out.size() - 2) + 1),
            "plant.fyl: would be reformatted\n");
  EXPECT_EQ(ReadAll(plant), formatted);
}

TEST(FmtCommand, WrongCallsAndUnreadableFiles) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* err;  // the first line of standard error
  };
  const Case cases[] = {
      {{"fmt"}, 2, "fyl: fmt needs at least one FILE"},
      {{"fmt", "--gap", "0", "plant.fyl"},
       2,
       "fyl: the gap '0' is not a number from 1 to 100"},
      {{"fmt", "--gap=x", "plant.fyl"},
       2,
       "fyl: the gap 'x' is not a number from 1 to 100"},
      {{"fmt", "--write", "-"}, 2, "fyl: --write cannot rewrite standard input"},
      {{"fmt", "--frob", "plant.fyl"}, 2, "fyl: unknown option '--frob'"},
      {{"fmt", "--check", "missing.fyl", "plant.formatted"},
       2,
       "fyl: missing.fyl: cannot be read"},
  };
  for (const Case& c : cases) {
    fyl_test::ProgramRun run = RunTool(kGoldenDir, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
}

}  // namespace
