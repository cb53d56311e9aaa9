// fyl fmt: what the formatter changes and what it leaves, that a formatted
// file loads to the same table as the original under every filter list its
// bindings give, that formatting twice changes nothing more, and the command
// around it (--check, --write, --diff, standard output).
//
// The golden files under tests/fixtures/fmt/ show the command's output;
// FYL_UPDATE_GOLDEN=1 in the environment rewrites them from it instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../bench/generator.h"
#include "fmt/formatter.h"
#include "fmt/same_table.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> KindsOf(const fyl_fmt::Result& result) {
  std::vector<std::string> kinds;
  for (const fyl_fmt::KeptLine& kept : result.kept) {
    kinds.push_back(std::to_string(kept.line) + " " + kept.kind);
  }
  return kinds;
}

// Formats `text` and checks the two promises on it: the formatted text, in
// a file of the same name, loads to the same tables, and formatting it again
// changes nothing.
fyl_fmt::Result FormatAndProve(const std::string& text,
                               const fyl_fmt::Options& options = fyl_fmt::Options()) {
  fyl_fmt::Result result = fyl_fmt::Format(text, options);
  EXPECT_EQ(fyl_fmt::Format(result.text, options).text, result.text) << "not idempotent";
  fyl_test::TempDir dir;
  fyl_test::ScopedCurrentDir inside(dir.path());
  const std::vector<fyl_fmt::FilterList> filters = fyl_fmt::FilterListsOf(text, 16);
  dir.Write("main.fyl", text);
  const std::vector<std::string> before = fyl_fmt::TablesOf("main.fyl", filters);
  dir.Write("main.fyl", result.text);
  EXPECT_EQ(fyl_fmt::TablesOf("main.fyl", filters), before) << "the table changed";
  return result;
}

struct FormatCase {
  const char* what;
  std::string text;
  std::string formatted;
  std::vector<std::string> kept;  // "LINE KIND" for each line left as written
};

void ExpectFormat(const FormatCase& c,
                  const fyl_fmt::Options& options = fyl_fmt::Options()) {
  SCOPED_TRACE(c.what);
  fyl_fmt::Result result = FormatAndProve(c.text, options);
  EXPECT_EQ(result.text, c.formatted);
  EXPECT_EQ(KindsOf(result), c.kept);
}

TEST(Format, SetsEachBlockOfDefinitionLinesInColumns) {
  const FormatCase cases[] = {
      {"one block", "A FLOAT X 1\nLonger B\n", "A      FLOAT X 1\nLonger B\n", {}},
      {"a comment ends a block",
       "A  B\nLonger C\n// c\nX    Y\n",
       "A      B\nLonger C\n// c\nX Y\n",
       {}},
      {"so does a blank line, a line of blanks, an include line",
       "A   B\n\nC   D\n   \nE   F\n[INCLUDE x.fyl]\nLonger  G\n",
       "A B\n\nC D\n   \nE F\n[INCLUDE x.fyl]\nLonger G\n",
       {}},
      {"all nine columns",
       "Boiler.Temp FLOAT ANALOG TRUE 8 1 degC Water_temperature TT-101\n"
       "Boiler.Temp#raw INT COUNTS TRUE 4 0 counts ADC_counts TT-101R\n"
       "Pump.Speed FLOAT ANALOG\n",
       "Boiler.Temp     FLOAT ANALOG TRUE 8 1 degC   Water_temperature TT-101\n"
       "Boiler.Temp#raw INT   COUNTS TRUE 4 0 counts ADC_counts        TT-101R\n"
       "Pump.Speed      FLOAT ANALOG\n",
       {}},
      {"whitespace before, between and after the tokens",
       "\t A \t\vB\f  \r\nC  D \n",
       "A B\r\nC D\n",
       {}},
      {"signs and zeros of numbers stay",
       "A B C D +08 -0 x\nLonger B\n",
       "A      B C D +08 -0 x\nLonger B\n",
       {}},
      {"numbers out of range stay as written",
       "A B C D 99999999999 1\n",
       "A B C D 99999999999 1\n",
       {}},
      {"what the scan ignores stays, behind the columns",
       "A X Y Z eight  1\nLonger B C D 1 2 x y z  w   v\n",
       "A      X Y Z eight  1\nLonger B C D 1 2 x y z w   v\n",
       {}},
      {"the header section only", "[BINDINGS]\nA   B\n", "[BINDINGS]\nA   B\n", {}},
      {"a file without a bindings header", "A   B\n", "A B\n", {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, KeepsEveryOtherLineAndEveryLineEnd) {
  const FormatCase cases[] = {
      {"empty", "", "", {}},
      {"comments, blanks, includes, the header",
       "//  x  \n#x\t\n\n  \t\n[INCLUDE  a.fyl ]\n[BINDINGS]  junk\n",
       "//  x  \n#x\t\n\n  \t\n[INCLUDE  a.fyl ]\n[BINDINGS]  junk\n",
       {}},
      {"CRLF, LF and no last newline",
       "A   B\r\nC  D\nE   F\r\n[BINDINGS]\nP = A,B",
       "A B\r\nC D\nE F\r\n[BINDINGS]\nP = A, B",
       {}},
      {"a carriage return of its own is whitespace", "A\rB   C\n", "A B C\n", {}},
      {"a byte-order mark is part of the first token",
       "\xEF\xBB\xBF"
       "A  B\nLonger C\n",
       "\xEF\xBB\xBF"
       "A   B\nLonger C\n",
       {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, SeparatesBindingItemsByCommaAndBlank) {
  const FormatCase cases[] = {
      {"commas and blanks",
       "[BINDINGS]\nP = A,B ,  C,,D\n",
       "[BINDINGS]\nP = A, B, C, D\n",
       {}},
      {"the end of the list",
       "[BINDINGS]\nP = A,\nQ = A, B  \t\n",
       "[BINDINGS]\nP = A\nQ = A, B\n",
       {}},
      {"what stands before the first item stays",
       "[BINDINGS]\n P  =\tA,B\nQ=A,B\n",
       "[BINDINGS]\n P  =\tA, B\nQ=A, B\n",
       {}},
      {"blanks inside an item stay",
       "[BINDINGS]\nP = A B,C\n",
       "[BINDINGS]\nP = A B, C\n",
       {}},
      {"brackets and variants",
       "[BINDINGS]\nP = L1.Pump[2].Flow#raw,[x].A\n",
       "[BINDINGS]\nP = L1.Pump[2].Flow#raw, [x].A\n",
       {}},
      {"a later header is a binding line",
       "[BINDINGS]\n[BINDINGS] = A,B\n",
       "[BINDINGS]\n[BINDINGS] = A, B\n",
       {}},
      {"lines that bind nothing stay",
       "[BINDINGS]\nP = ,A\nP A,B\n=A,B\nP =\nP =  \n",
       "[BINDINGS]\nP = ,A\nP A,B\n=A,B\nP =\nP =  \n",
       {}},
      {"quoted items in the usual form",
       "[BINDINGS]\nP = A, \"Q\", B\n",
       "[BINDINGS]\nP = A, \"Q\", B\n",
       {}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, LeavesLinesThatARewriteCouldChange) {
  const std::string longLine = "A" + std::string(2100, ' ') + "B\n";
  const std::string digits(2000, '7'), precision(40, '1');
  const std::string item(60, 'x');
  const FormatCase cases[] = {
      {"a zero byte",
       std::string("A   B\0C\nD  E\n", 13),
       std::string("A   B\0C\nD E\n", 12),
       {"1 zero-byte"}},
      {"a line longer than the reader takes",
       longLine + "C  D\n",
       longLine + "C D\n",
       {"1 long-line"}},
      {"a token cut at its width",
       "A ABCDEFGHIJKLMNOPQRST  C\nLonger B\n",
       "A ABCDEFGHIJKLMNOPQRST  C\nLonger B\n",
       {"1 token-cut"}},
      {"a number cut at its first non-digit",
       "A B C D 1.5  x\n",
       "A B C D 1.5  x\n",
       {"1 number-cut"}},
      {"a cut token already in the block's columns",
       "A ABCDEFGHIJKLMNOPQRST C\n",
       "A ABCDEFGHIJKLMNOPQRST C\n",
       {}},
      {"an indented comment marker, still in the block's columns",
       "  # x\n  // x\nA B\n",
       "  # x\n  // x\nA  B\n",
       {"1 kind-change", "2 kind-change"}},
      {"an indented header and a tab after an include marker",
       " [BINDINGS]\n[INCLUDE\tx]\n[BINDINGS]\n",
       " [BINDINGS]\n[INCLUDE\tx]\n[BINDINGS]\n",
       {"1 kind-change", "2 kind-change"}},
      {"a last line that would be too short", "A   B\n x", "A B\n x", {"2 kind-change"}},
      {"a line the columns would make too long",
       "A B C D " + digits + " 1\nX B C D 1 " + precision + " t\n",
       "A B C D " + digits + " 1\nX B C D 1 " + precision + " t\n",
       {"2 too-long"}},
      {"items with double quotes",
       "[BINDINGS]\nP = A,\"Q\"\nR = A,\" Q\",B\n",
       "[BINDINGS]\nP = A,\"Q\"\nR = A,\" Q\",B\n",
       {"2 quoted-items", "3 quoted-items"}},
      {"an item as long as a name only with its trailing blanks",
       "[BINDINGS]\nP = " + item + "    ,B\n",
       "[BINDINGS]\nP = " + item + "    ,B\n",
       {"2 scan-change"}},
  };
  for (const FormatCase& c : cases) ExpectFormat(c);
}

TEST(Format, TheGapIsTheLeastDistanceBetweenColumns) {
  fyl_fmt::Options options;
  options.gap = 3;
  ExpectFormat({"gap 3", "A B\nLonger C D\n", "A        B\nLonger   C   D\n", {}},
               options);
  options.gap = 0;  // counts as 1
  ExpectFormat({"gap 0", "A   B\n", "A B\n", {}}, options);
}

// Every definition file under tests/fixtures and examples/, and the
// benchmark generator's files, formatted in a copy of their directory: each
// loads to the same tables as its original, includes and all, and is
// formatted already when formatted once.
class FormatTree {
 public:
  explicit FormatTree(const fs::path& source) {
    fs::copy(source, Original(), fs::copy_options::recursive);
    fs::copy(source, Formatted(), fs::copy_options::recursive);
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(Formatted())) {
      if (entry.path().extension() != ".fyl") continue;
      files_.push_back(fs::relative(entry.path(), Formatted()));
      std::string formatted = fyl_fmt::Format(ReadAll(entry.path())).text;
      EXPECT_EQ(fyl_fmt::Format(formatted).text, formatted) << entry.path();
      fyl_test::WriteFile(entry.path().string(), formatted);
    }
  }

  // Loads each file from its own directory, where its includes are found as
  // written.
  void ExpectSameTables() const {
    for (const fs::path& file : files_) {
      SCOPED_TRACE(file.string());
      const std::vector<fyl_fmt::FilterList> filters =
          fyl_fmt::FilterListsOf(ReadAll(Original() / file), 16);
      std::vector<std::string> before, after;
      {
        fyl_test::ScopedCurrentDir inside((Original() / file).parent_path().string());
        before = fyl_fmt::TablesOf(file.filename().string(), filters);
      }
      {
        fyl_test::ScopedCurrentDir inside((Formatted() / file).parent_path().string());
        after = fyl_fmt::TablesOf(file.filename().string(), filters);
      }
      EXPECT_EQ(after, before);
    }
  }

  size_t FileCount() const { return files_.size(); }

 private:
  fs::path Original() const { return fs::path(scratch_.path()) / "original"; }
  fs::path Formatted() const { return fs::path(scratch_.path()) / "formatted"; }

  fyl_test::TempDir scratch_;
  std::vector<fs::path> files_;
};

TEST(FormatKeepsTheTable, OnEveryFixture) {
  FormatTree tree(fs::path(FYL_SOURCE_DIR) / "tests/fixtures");
  EXPECT_GT(tree.FileCount(), 0u);
  tree.ExpectSameTables();
}

TEST(FormatKeepsTheTable, OnTheExamples) {
  FormatTree tree(fs::path(FYL_SOURCE_DIR) / "examples");
  tree.ExpectSameTables();
}

TEST(FormatKeepsTheTable, OnTheBenchmarkGeneratorsFiles) {
  for (size_t definitions : {300, 6000}) {
    fyl_test::TempDir generated;
    fylbench::GeneratedSet set;
    ASSERT_TRUE(fylbench::Generate(generated.path(), definitions, 10, 42, &set));
    const std::string text = ReadAll(set.mainPath);
    fyl_fmt::Result result = fyl_fmt::Format(text);
    EXPECT_NE(result.text, text) << "nothing to align";
    FormatTree tree(generated.path());
    EXPECT_EQ(tree.FileCount(), 2u);
    tree.ExpectSameTables();
  }
}

// --- The command.

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs the tool with `arguments` in `directory`, standard input from
// `input` (or nothing), with no shell between, and at most a minute.
ToolRun RunTool(const fs::path& directory, const std::vector<std::string>& arguments,
                const std::string& input = std::string()) {
  fyl_test::TempDir io;
  const std::string in = io.Write("in", input), out = io.PathOf("out"),
                    err = io.PathOf("err");
  ToolRun run;
#if defined(_WIN32)
  std::string command = "\"" FYL_TOOL_PATH "\"";
  for (const std::string& argument : arguments) command += " \"" + argument + "\"";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE handles[3] = {
      CreateFileA(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0,
                  nullptr),
      CreateFileA(out.c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr),
      CreateFileA(err.c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr)};
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  PROCESS_INFORMATION process = {};
  std::string directoryText = directory.string();
  if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                     directoryText.c_str(), &startup, &process)) {
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
      ADD_FAILURE() << "the tool ran for more than a minute";
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.status = (int)code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE handle : handles) CloseHandle(handle);
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<std::string> strings = {FYL_TOOL_PATH};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  pid_t pid;
  {
    // posix_spawn has no working directory of its own until POSIX 2024.
    fyl_test::ScopedCurrentDir inside(directory.string());
    if (posix_spawn(&pid, FYL_TOOL_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      pid = -1;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  if (pid > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the tool ran for more than a minute";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
#endif
  run.out = ReadAll(out);
  run.err = ReadAll(err);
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
    ToolRun run = RunTool(kGoldenDir, {"fmt", std::string(name) + ".fyl"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ExpectGolden(run.out, std::string(name) + ".formatted");
    // A formatted file is formatted already.
    EXPECT_EQ(fyl_fmt::Format(run.out).text, run.out);
  }
  ToolRun fromInput =
      RunTool(kGoldenDir, {"fmt", "-"}, ReadAll(kGoldenDir / "plant.fyl"));
  EXPECT_EQ(fromInput.status, 0);
  EXPECT_EQ(fromInput.out, ReadAll(kGoldenDir / "plant.formatted"));
}

TEST(FmtCommand, CheckNamesTheFilesThatWouldChangeAndSaysWhyLinesStay) {
  ToolRun run =
      RunTool(kGoldenDir, {"fmt", "--check", "plant.formatted", "kept.fyl", "plant.fyl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  ExpectGolden(run.out, "check.expected");

  ToolRun clean = RunTool(kGoldenDir, {"fmt", "--check", "crlf.formatted"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
}

TEST(FmtCommand, DiffShowsTheChanges) {
  ToolRun run = RunTool(kGoldenDir, {"fmt", "--diff", "plant.fyl", "plant.formatted"});
  EXPECT_EQ(run.status, 0);
  ExpectGolden(run.out, "plant.diff");
}

TEST(FmtCommand, WriteRewritesOnlyTheFilesThatChange) {
  fyl_test::TempDir dir;
  const std::string plant = dir.Write("plant.fyl", ReadAll(kGoldenDir / "plant.fyl"));
  const std::string formatted = ReadAll(kGoldenDir / "plant.formatted");
  const std::string tidy = dir.Write("tidy.fyl", formatted);
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(tidy, longAgo);

  ToolRun run = RunTool(dir.path(), {"fmt", "--write", "plant.fyl", "tidy.fyl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadAll(plant), formatted);
  EXPECT_EQ(fs::last_write_time(tidy), longAgo) << "a formatted file was written";
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"plant.fyl", "tidy.fyl"}));

  // --check and --diff go with it.
  dir.Write("plant.fyl", ReadAll(kGoldenDir / "plant.fyl"));
  ToolRun both = RunTool(dir.path(), {"fmt", "--write", "--check", "plant.fyl"});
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
    ToolRun run = RunTool(kGoldenDir, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
}

}  // namespace
