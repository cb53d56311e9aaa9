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
    Check("include-repeated"),
    Check("include-directory"),  // not found, whether it opens (POSIX) or not (Windows)
    Check("include-device-name"),
#if defined(__linux__)  // /proc/self/mem opens, and fails at its first byte
    Check("include-unreadable", 2),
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
    {"help", ".", {"--help"}, "tests/fixtures/tool/help.txt", 0},
};
INSTANTIATE_TEST_SUITE_P(Tool, ToolGoldenTest, ::testing::ValuesIn(kDumpAndLookupCases),
                         TestName);

// A wrong call: exit status 2, nothing on stdout, the problem and the usage
// on stderr.
TEST(ToolUsageTest, WrongCallsPrintTheProblemAndTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
  };
  const Case cases[] = {
      {{}, "fyl: a command is needed"},
      {{"frob"}, "fyl: unknown command 'frob'"},
      {{"lookup", "examples/plant.fyl"}, "fyl: lookup needs a FILE and at least one KEY"},
      {{"lookup", "--filter"}, "fyl: option '--filter' needs a value"},
      {{"lookup", "--explain=yes", "examples/plant.fyl", "A"},
       "fyl: option '--explain' takes no value"},
      {{"dump", "examples/plant.fyl", "examples/common.fyl"},
       "fyl: dump needs exactly one FILE"},
      {{"dump", "--format", "xml", "examples/plant.fyl"},
       "fyl: unknown value 'xml' of option '--format'"},
      {{"check", "--format", "tsv", "examples/plant.fyl"},
       "fyl: unknown value 'tsv' of option '--format'"},
      {{"check", "--werror", "--werror", "examples/plant.fyl"},
       "fyl: option '--werror' is given twice"},
      {{"check", "--frob", "examples/plant.fyl"}, "fyl: unknown option '--frob'"},
  };
  std::string usage = ReadAll(fs::path(FYL_SOURCE_DIR) / "tests/fixtures/tool/help.txt");
  for (const Case& c : cases) {
    ToolRun run = RunTool(".", c.arguments);
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.out, "") << c.problem;
    EXPECT_EQ(run.err, std::string(c.problem) + "\n\n" + usage);
  }
}

TEST(ToolUsageTest, FailedLoadsExitWithTwo) {
  const std::string file = "tests/fixtures/check/no-bindings-header.fyl";
  const std::vector<std::string> calls[] = {
      {"lookup", file, "Temp"},
      {"lookup", "--explain", file, "Temp"},
      {"dump", file},
      {"dump", "tests/fixtures/check/missing.fyl"},
  };
  for (const std::vector<std::string>& call : calls) {
    ToolRun run = RunTool(".", call);
    EXPECT_EQ(run.status, 2) << call[1];
    EXPECT_NE(run.err.find(": the load failed"), std::string::npos) << run.err;
  }
}

}  // namespace
