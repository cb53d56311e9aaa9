// `fyl check` with a project's fyl.toml, in a folder tree of the test's own
// scratch directory: the file found by walking up from each checked file
// (not from where the check runs), its per-path globs, --config and
// --no-config, what outweighs what, and a wrong file stopping the call.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

// "FILE severity kind" for each report of the text output, in its order.
std::vector<std::string> Reports(const std::string& out) {
  static const std::regex kReport(
      R"(^(\S+):\d+:\d+: (\w+): .* \[([a-z-]+)\]$|^(\S+): (\w+): .* \[([a-z-]+)\]$)");
  std::vector<std::string> reports;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::smatch m;
    std::string line = out.substr(start, end - start);
    if (std::regex_match(line, m, kReport)) {
      bool whole = m[1].length() == 0;
      std::string file = m[whole ? 4 : 1].str();
      std::replace(file.begin(), file.end(), '\\', '/');
      reports.push_back(file + " " + m[whole ? 5 : 2].str() + " " +
                        m[whole ? 6 : 3].str());
    }
    start = end + 1;
  }
  return reports;
}

const char* const kFlagCase =
    "Burner.State  BOOL  DIGITAL  False  1  0  -  Burner_on  XS-110\n"
    "[BINDINGS]\n"
    "PLANT = Burner.State\n";

class CheckConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"plant/lines/one", "plant/legacy/old", "plant/kept"}) {
      fs::create_directories(fs::path(scratch_.path()) / folder);
    }
    scratch_.Write("plant/fyl.toml",
                   "# The plant's files are held to the letter case.\n"
                   "[check]\n"
                   "deny = [\"flag-case\"]\n"
                   "filter = \"PLANT SERVCE\"\n"
                   "\n"
                   "[[check.per-path]]\n"
                   "glob = \"legacy/**\"\n"
                   "allow = [\"flag-case\"]\n");
    scratch_.Write("plant/lines/one/line.fyl", kFlagCase);
    scratch_.Write("plant/legacy/old/old.fyl", kFlagCase);
    // A folder whose own, empty project file keeps the plant's out.
    scratch_.Write("plant/kept/fyl.toml", "");
    scratch_.Write("plant/kept/kept.fyl", kFlagCase);
    scratch_.Write("plant/lines/one/switched.fyl",
                   std::string("// fyl-check: allow flag-case\n") + kFlagCase);
    scratch_.Write("other.toml", "[check]\nallow = [\"flag-case\"]\n");
  }

  fyl_test::ToolRun Run(const std::string& folder, std::vector<std::string> arguments,
                        const std::string& input = "") {
    arguments.insert(arguments.begin(), "check");
    return fyl_test::RunTool(fyl_test::ToolCall{
        (fs::path(scratch_.path()) / folder).string(), arguments, input, {}});
  }

  fyl_test::TempDir scratch_;
};

TEST_F(CheckConfigTest, EachFileIsCheckedWithTheNearestProjectFile) {
  struct Case {
    const char* what;
    const char* folder;  // where the check runs, in the scratch directory
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> reports;
  };
  const std::string line = "lines/one/line.fyl", old = "legacy/old/old.fyl";
  const Case cases[] = {
      {"the walk up, and a glob",
       "plant",
       {line, old},
       2,
       {line + " error flag-case", line + " warning unused-filter",
        old + " warning unused-filter"}},
      {"found from the checked file's folder, not from where the check runs",
       "",
       {"plant/" + line},
       2,
       {"plant/" + line + " error flag-case",
        "plant/" + line + " warning unused-filter"}},
      {"an empty project file stops the walk",
       "plant",
       {"kept/kept.fyl"},
       1,
       {"kept/kept.fyl warning flag-case"}},
      {"--filter outweighs the file's filter list",
       "plant",
       {"--filter", "PLANT", line},
       2,
       {line + " error flag-case"}},
      {"the command line outweighs the project file, its globs too",
       "plant",
       {"--deny", "flag-case", "--filter", "PLANT", old},
       2,
       {old + " error flag-case"}},
      {"--allow outweighs the project file's deny",
       "plant",
       {"--allow", "flag-case,unused-filter", line},
       0,
       {}},
      {"an in-file switch outweighs the project file",
       "plant",
       {"lines/one/switched.fyl"},
       1,
       {"lines/one/switched.fyl warning unused-filter"}},
      {"--no-config",
       "plant",
       {"--no-config", line, old},
       1,
       {line + " warning flag-case", old + " warning flag-case"}},
      {"--config for every file",
       "plant",
       {"--config", "../other.toml", line, "kept/kept.fyl"},
       0,
       {}},
      {"standard input walks up from the current directory",
       "plant/lines",
       {"-"},
       2,
       {"<stdin> error flag-case", "<stdin> warning unused-filter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string input =
        c.arguments.back() == "-" ? scratch_.PathOf("plant/lines/one/line.fyl") : "";
    fyl_test::ToolRun run = Run(c.folder, c.arguments, input);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(Reports(run.out), c.reports) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// A wrong project file stops the call before any file is checked, as a
// wrong option does, saying where it is wrong.
TEST_F(CheckConfigTest, AWrongProjectFileStopsTheCall) {
  struct Case {
    const char* what;
    const char* config;
    std::vector<std::string> arguments;
    const char* err;
  };
  const Case cases[] = {
      {"an unknown kind",
       "[check]\nallow = [\"flag-cse\"]\n",
       {"lines/one/line.fyl"},
       "fyl.toml:2:10: error: no kind is named 'flag-cse'; did you mean 'flag-case'?\n"},
      {"an unknown key",
       "[check]\nalow = [\"flag-case\"]\n",
       {"lines/one/line.fyl"},
       "fyl.toml:2:1: error: unknown key 'alow' in [check]; did you mean 'allow'?\n"},
      {"the second file's",
       "[check]\nallow = [\"flag-cse\"]\n",
       {"kept/kept.fyl", "lines/one/line.fyl"},
       "fyl.toml:2:10: error: no kind is named 'flag-cse'; did you mean 'flag-case'?\n"},
      {"--config of no file",
       "",
       {"--config", "none.toml", "kept/kept.fyl"},
       "none.toml: error: there is no such project file\n"},
      {"--config and --no-config",
       "",
       {"--config", "x.toml", "--no-config", "kept/kept.fyl"},
       "fyl: --config and --no-config do not go together\n"
       "Try 'fyl check --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.config[0] != '\0') scratch_.Write("plant/fyl.toml", c.config);
    fyl_test::ToolRun run = Run("plant", c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
