// The fyl tool as a person runs it: each call's output against a golden file
// (tests/fixtures/check/*.expected for check, tests/fixtures/tool/ for dump
// and lookup --explain), and its exit status. FYL_UPDATE_GOLDEN=1 in the
// environment rewrites the golden files from the tool's output instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Longer than any call takes on the slowest leg; a tool that hangs is killed
// after it and the case fails.
const int kToolSeconds = 60;

struct ToolRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out, err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#if defined(_WIN32)

// One argument as the C runtime's command-line parser takes it apart again:
// quoted when it holds a blank or a quote, a quote escaped, and backslashes
// doubled where they come before a quote.
std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char ch : argument) {
    if (ch == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(ch == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += ch;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// Starts the tool with CreateProcess, its standard handles the test's files.
std::string Start(const std::string& directory, const std::vector<std::string>& arguments,
                  const fs::path& out, const fs::path& err, int* status) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE handles[3] = {open("NUL", GENERIC_READ, OPEN_EXISTING),
                       open(out.string(), GENERIC_WRITE, CREATE_NEW),
                       open(err.string(), GENERIC_WRITE, CREATE_NEW)};
  std::string problem;
  for (HANDLE handle : handles) {
    if (handle == INVALID_HANDLE_VALUE) problem = "cannot open the standard handles";
  }
  std::string commandLine = QuoteArgument(FYL_TOOL_PATH);
  for (const std::string& argument : arguments)
    commandLine += " " + QuoteArgument(argument);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  PROCESS_INFORMATION process = {};
  // Under Wine with many tests at once, CreateProcess now and then fails
  // with ERROR_INTERNAL_ERROR (1359) before the tool starts; a tool that did
  // not start wrote nothing, so starting it again is safe. Any other error,
  // or the same one five times, fails the case.
  for (int attempt = 1; problem.empty(); ++attempt) {
    if (CreateProcessA(FYL_TOOL_PATH, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                       directory.c_str(), &startup, &process))
      break;
    DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 5)
      problem = "CreateProcess failed: error " + std::to_string(error);
    else
      Sleep(50 * attempt);
  }
  for (HANDLE handle : handles) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);  // the tool has its own
  }
  if (!problem.empty()) return problem;
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, kToolSeconds * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    problem = "the tool ran longer than " + std::to_string(kToolSeconds) + " s";
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    *status = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  return problem;
}

#else

// Starts the tool with posix_spawn, its standard streams the test's files.
std::string Start(const std::string& directory, const std::vector<std::string>& arguments,
                  const fs::path& out, const fs::path& err, int* status) {
  std::vector<std::string> words = {FYL_TOOL_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid;
  int error = posix_spawn(&pid, FYL_TOOL_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::string("posix_spawn failed: ") + std::strerror(error);

  // Polled, so that a hang is noticed; the tool is quick, so the first polls
  // come soon.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kToolSeconds);
  auto pause = std::chrono::microseconds(200);
  int wait = 0;
  for (;;) {
    pid_t done = waitpid(pid, &wait, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      return std::string("waitpid: ") + std::strerror(errno);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait, 0);
      return "the tool ran longer than " + std::to_string(kToolSeconds) + " s";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  if (WIFEXITED(wait)) {
    *status = WEXITSTATUS(wait);
    return "";
  }
  return "the tool died of signal " + std::to_string(WTERMSIG(wait));
}

#endif

// Runs the tool with `arguments` in `directory` (relative to the source tree),
// without a shell, its output caught in files of the call's own scratch
// directory. Whatever kept the tool from running or ending is added to what
// it wrote on stderr, where every case looks.
ToolRun RunTool(const std::string& directory, const std::vector<std::string>& arguments) {
  fyl_test::TempDir scratch("fyl-tool-test");
  fs::path out = scratch.PathOf("out"), err = scratch.PathOf("err");
  ToolRun run;
  std::string problem = Start((fs::path(FYL_SOURCE_DIR) / directory).string(), arguments,
                              out, err, &run.status);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  if (!problem.empty()) run.err += "[" + problem + "]";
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
