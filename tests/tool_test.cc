// The fyl tool as a person runs it: each call's output against a golden file
// (tests/fixtures/check/*.expected for check, tests/fixtures/tool/ for dump
// and lookup --explain), and its exit status. FYL_UPDATE_GOLDEN=1 in the
// environment rewrites the golden files from the tool's output instead.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the tool with `arguments` in `directory` (relative to the source tree).
ToolRun RunTool(const std::string& directory, const std::vector<std::string>& arguments) {
  // Each test runs in a process of its own, and several at a time.
  static const std::string unique = std::to_string(std::random_device{}());
  fs::path scratch = fs::temp_directory_path() / ("fyl-tool-test-" + unique);
  fs::create_directories(scratch);
  fs::path out = scratch / "out", err = scratch / "err";
  std::string command = "\"" FYL_TOOL_PATH "\"";
  for (const std::string& argument : arguments) command += " \"" + argument + "\"";
  command += " >\"" + out.string() + "\" 2>\"" + err.string() + "\"";
#if defined(_WIN32)
  command = "\"" + command + "\"";  // cmd /c takes off the outer quotes
#endif

  fs::path previous = fs::current_path();
  fs::current_path(fs::path(FYL_SOURCE_DIR) / directory);
  std::fflush(nullptr);
  int status = std::system(command.c_str());
  fs::current_path(previous);

  ToolRun run;
#if defined(_WIN32)
  run.status = status;
#else
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return run;
}

struct GoldenCase {
  std::string name;       // the test's name
  std::string directory;  // where the tool runs, in the source tree
  std::vector<std::string> arguments;
  std::string golden;  // the expected standard output, in the source tree
  int status;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

class ToolGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ToolGoldenTest, PrintsItsGoldenOutput) {
  const GoldenCase& c = GetParam();
  ToolRun run = RunTool(c.directory, c.arguments);
  fs::path golden = fs::path(FYL_SOURCE_DIR) / c.golden;
  const char* update = std::getenv("FYL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << run.out;
  }
  EXPECT_EQ(run.out, ReadAll(golden)) << c.golden;
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, "");
}

std::string TestName(const ::testing::TestParamInfo<GoldenCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// One fixture for each thing `fyl check` reports, and its line.
GoldenCase Check(const std::string& name, int status = 1) {
  return GoldenCase{name,
                    "tests/fixtures/check",
                    {"check", name + ".fyl"},
                    "tests/fixtures/check/" + name + ".expected",
                    status};
}

const GoldenCase kCheckCases[] = {
    Check("clean", 0),
    Check("token-cut"),
    Check("number-cut"),
    Check("not-a-number"),
    Check("number-range"),
    Check("extra-tokens"),
    Check("float-case"),
    Check("redefinition"),
    Check("duplicate"),
    Check("defines-nothing"),
    Check("indented-comment"),
    Check("marker"),
    Check("no-bindings-header", 2),
    Check("include-not-found"),
    Check("include-no-path"),
    Check("include-no-header"),
    Check("include-nested"),
    Check("include-self"),
#if !defined(_WIN32)  // a directory opens on POSIX systems, and then cannot be read
    Check("include-unreadable"),
#endif
    Check("byte-order-mark"),
    Check("long-line"),
    Check("binding-no-scan"),
    Check("binding-empty"),
    Check("binding-name-long"),
    Check("binding-name-space"),
    Check("item-quoted"),
    Check("item-long"),
    Check("item-variant"),
    Check("item-empty"),
};
INSTANTIATE_TEST_SUITE_P(Check, ToolGoldenTest, ::testing::ValuesIn(kCheckCases),
                         TestName);

const GoldenCase kCheckCallCases[] = {
    {"unreadable",
     "tests/fixtures/check",
     {"check", "missing.fyl"},
     "tests/fixtures/check/unreadable.expected",
     2},
    {"werror",
     "tests/fixtures/check",
     {"check", "--werror", "item-quoted.fyl"},
     "tests/fixtures/check/item-quoted.expected",
     2},
    {"json",
     "tests/fixtures/check",
     {"check", "--format", "json", "redefinition.fyl"},
     "tests/fixtures/check/redefinition.json",
     1},
    {"json_clean",
     "tests/fixtures/check",
     {"check", "--format=json", "clean.fyl"},
     "tests/fixtures/check/clean.json",
     0},
#if !defined(_WIN32)  // where "beside" means up to the last "/"
    // From another directory: includes are then looked for beside the file.
    {"beside",
     "tests/fixtures",
     {"check", "check/include-not-found.fyl"},
     "tests/fixtures/check/include-not-found-beside.expected",
     1},
#endif
    {"plant", "examples", {"check", "plant.fyl"}, "tests/fixtures/tool/plant.check", 1},
};
INSTANTIATE_TEST_SUITE_P(CheckCall, ToolGoldenTest, ::testing::ValuesIn(kCheckCallCases),
                         TestName);

// In examples/, where plant.fyl finds common.fyl as written on every platform.
const GoldenCase kDumpAndLookupCases[] = {
    {"dump_tsv", "examples", {"dump", "plant.fyl"}, "tests/fixtures/tool/plant.tsv", 0},
    {"dump_json",
     "examples",
     {"dump", "--format", "json", "plant.fyl"},
     "tests/fixtures/tool/plant.json",
     0},
    {"dump_filter",
     "examples",
     {"dump", "--filter", "PLANT SERVICE", "plant.fyl"},
     "tests/fixtures/tool/plant-filter.tsv",
     0},
    {"dump_escapes_tsv",
     "tests/fixtures/tool",
     {"dump", "escapes.fyl"},
     "tests/fixtures/tool/escapes.tsv",
     0},
    {"dump_escapes_json",
     "tests/fixtures/tool",
     {"dump", "--format", "json", "escapes.fyl"},
     "tests/fixtures/tool/escapes.json",
     0},
    {"lookup",
     "examples",
     {"lookup", "--filter", "PLANT", "plant.fyl", "Line1.Boiler.Temp",
      "Line2.Boiler.Temp#raw", "Line1.Mixer.Speed"},
     "tests/fixtures/tool/plant.lookup",
     1},
    {"explain",
     "examples",
     {"lookup", "--explain", "plant.fyl", "Line1.Boiler.Temp", "Line1.Pump.Flow",
      "Line2.Boiler.Temp#raw", "Status.Alarm", "Spare.Pump.Flow", "Line1.Mixer.Speed"},
     "tests/fixtures/tool/plant.explain",
     1},
    {"dump_origin",
     "examples",
     {"dump", "--origin", "--filter", "PLANT SERVICE", "plant.fyl"},
     "tests/fixtures/tool/plant-origin.tsv",
     0},
    {"dump_origin_json",
     "examples",
     {"dump", "--origin", "--format", "json", "--filter", "PLANT SERVICE", "plant.fyl"},
     "tests/fixtures/tool/plant-origin.json",
     0},
    {"dump_fyl",
     "examples",
     {"dump", "--format", "fyl", "--filter", "PLANT SERVICE", "plant.fyl"},
     "tests/fixtures/tool/plant.dump.fyl",
     0},
    {"lookup_json",
     "examples",
     {"lookup", "--format", "json", "plant.fyl", "Line1.Boiler.Temp",
      "Line1.Mixer.Speed"},
     "tests/fixtures/tool/plant-lookup.json",
     1},
    {"explain_json",
     "examples",
     {"lookup", "--explain", "--format", "json", "plant.fyl", "Line1.Pump.Flow"},
     "tests/fixtures/tool/plant-explain.json",
     0},
    {"lookup_escapes",
     "tests/fixtures/tool",
     {"lookup", "escapes.fyl", "Back\\slash", "Tab\there"},
     "tests/fixtures/tool/escapes.lookup",
     1},
    {"help", ".", {"--help"}, "tests/fixtures/tool/help.txt", 0},
    {"check_help", ".", {"check", "--help"}, "tests/fixtures/tool/check-help.txt", 0},
};
INSTANTIATE_TEST_SUITE_P(Tool, ToolGoldenTest, ::testing::ValuesIn(kDumpAndLookupCases),
                         TestName);

// A wrong call: exit status 2, nothing on stdout, the problem and one line
// pointing at the help on stderr.
TEST(ToolUsageTest, WrongCallsPrintTheProblemAndPointAtTheHelp) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
    const char* help;  // the command whose help the last line names
  };
  const Case cases[] = {
      {{}, "fyl: a command is needed", "fyl"},
      {{"frob"}, "fyl: unknown command 'frob'", "fyl"},
      {{"lookup", "examples/plant.fyl"}, "fyl: KEY is required", "fyl lookup"},
      {{"lookup", "--filter"}, "fyl: --filter: 1 required LIST missing", "fyl lookup"},
      {{"lookup", "--explain=yes", "examples/plant.fyl", "A"},
       "fyl: explain was given a disallowed flag override",
       "fyl lookup"},
      {{"dump", "examples/plant.fyl", "examples/common.fyl"},
       "fyl: The following argument was not expected: examples/common.fyl",
       "fyl dump"},
      {{"dump", "--format", "xml", "examples/plant.fyl"},
       "fyl: --format: xml not in {tsv,json,fyl}",
       "fyl dump"},
      {{"check", "--format", "tsv", "examples/plant.fyl"},
       "fyl: --format: tsv not in {text,json}",
       "fyl check"},
      {{"check", "--format", "json", "--format", "text", "examples/plant.fyl"},
       "fyl: --format: At Most 1 required but received 2",
       "fyl check"},
      {{"check", "--frob", "examples/plant.fyl"},
       "fyl: The following argument was not expected: --frob",
       "fyl check"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(".", c.arguments);
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.out, "") << c.problem;
    EXPECT_EQ(run.err, std::string(c.problem) + "\nTry '" + c.help +
                           " --help' for more information.\n");
  }
}

// What --format fyl writes loads to the table it was written from: every
// row, in order, every column, under the filter lists that make the
// bindings' rows and counts differ.
TEST(ToolDumpTest, DefinitionFileLoadsToTheSameTable) {
  struct Case {
    const char* directory;
    const char* file;
    const char* filter;
  };
  const Case cases[] = {
      {"examples", "plant.fyl", "PLANT SERVICE"},
      {"examples", "plant.fyl", "[ALL]"},
      {"tests/fixtures/tool", "escapes.fyl", "[ALL]"},
      {"tests/fixtures/tool", "roundtrip.fyl", "A B"},
      {"tests/fixtures/check", "redefinition.fyl", "[ALL]"},
  };
  for (const Case& c : cases) {
    ToolRun written =
        RunTool(c.directory, {"dump", "--format", "fyl", "--filter", c.filter, c.file});
    ASSERT_EQ(written.status, 0) << c.file << ": " << written.err;
    fyl_test::TempDir scratch;
    std::string copy = scratch.Write("copy.fyl", written.out);
    ToolRun original = RunTool(c.directory, {"dump", "--filter", c.filter, c.file});
    ToolRun again = RunTool(".", {"dump", copy});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, original.out) << c.file << " with " << c.filter << " as\n"
                                       << written.out;
  }
}

TEST(ToolUsageTest, FailedLoadsSayWhichWayTheyFailed) {
  const std::string file = "tests/fixtures/check/no-bindings-header.fyl";
  const std::vector<std::string> calls[] = {
      {"lookup", file, "Temp"},
      {"lookup", "--explain", file, "Temp"},
      {"dump", file},
  };
  for (const std::vector<std::string>& call : calls) {
    ToolRun run = RunTool(".", call);
    EXPECT_EQ(run.status, 2) << call[1];
    EXPECT_NE(run.err.find(": the load failed: the file has no '[BINDINGS]' line"),
              std::string::npos)
        << run.err;
  }
  ToolRun missing = RunTool(".", {"lookup", "tests/fixtures/check/missing.fyl", "A"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "fyl: tests/fixtures/check/missing.fyl: the load failed: the file cannot be "
            "read: No such file or directory\n");
}

}  // namespace
