// The fyl tool's lookup and dump as a person runs them: each call's output
// against a golden file of tests/fixtures/tool/, and its exit status; wrong
// calls, and the definition file that dump writes loaded back.
// FYL_UPDATE_GOLDEN=1 in the environment rewrites the golden files from the
// tool's output instead. `fyl check` has check_tool_test.cc.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

using fyl_test::GoldenCase;
using fyl_test::RunTool;
using fyl_test::ToolRun;

class ToolGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ToolGoldenTest, PrintsItsGoldenOutput) {
  fyl_test::ExpectGoldenOutput(GetParam());
}

std::string TestName(const ::testing::TestParamInfo<GoldenCase>& info) {
  return fyl_test::TestNameOf(info.param.name);
}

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
    {"fmt_help", ".", {"fmt", "--help"}, "tests/fixtures/tool/fmt-help.txt", 0},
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
       "fyl: --format: tsv not in {text,json,sarif}",
       "fyl check"},
      {{"check", "--format", "json", "--format", "text", "examples/plant.fyl"},
       "fyl: --format: At Most 1 required but received 2",
       "fyl check"},
      {{"check", "--frob", "examples/plant.fyl"},
       "fyl: The following argument was not expected: --frob",
       "fyl check"},
      {{"fmt"}, "fyl: FILE is required", "fyl fmt"},
      {{"fmt", "--gap", "0", "examples/plant.fyl"},
       "fyl: --gap: '0' is not a number from 1 to 100",
       "fyl fmt"},
      {{"fmt", "--gap=x", "examples/plant.fyl"},
       "fyl: --gap: 'x' is not a number from 1 to 100",
       "fyl fmt"},
      {{"fmt", "--write", "-"}, "fyl: --write cannot rewrite standard input", "fyl fmt"},
      {{"fmt", "--frob", "examples/plant.fyl"},
       "fyl: The following argument was not expected: --frob",
       "fyl fmt"},
      {{"lsp", "examples/plant.fyl"},
       "fyl: The following argument was not expected: examples/plant.fyl",
       "fyl lsp"},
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
#if defined(__linux__)  // /proc/self/mem opens, and fails at its first byte
  ToolRun include = RunTool("tests/fixtures/check", {"dump", "include-unreadable.fyl"});
  EXPECT_EQ(include.status, 2);
  EXPECT_EQ(include.err,
            "fyl: include-unreadable.fyl: the load failed: included file '/proc/self/mem' is "
            "found but cannot be read to its end: Input/output error\n");
#endif
}

}  // namespace
