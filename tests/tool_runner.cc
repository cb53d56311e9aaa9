#include "tool_runner.h"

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
#include <thread>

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

namespace fyl_test {
namespace {

namespace fs = std::filesystem;

// Longer than any call takes on the slowest leg; a tool that hangs is killed
// after it and the case fails.
const int kToolSeconds = 60;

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
                  const std::string& input, const std::vector<std::string>& environment,
                  const fs::path& out, const fs::path& err, int* status) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE handles[3] = {open(input.empty() ? "NUL" : input, GENERIC_READ, OPEN_EXISTING),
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
  // The test's environment, and the call's additions after it.
  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* p = strings; *p != '\0'; p += std::strlen(p) + 1) {
    block.append(p, std::strlen(p) + 1);
  }
  FreeEnvironmentStringsA(strings);
  for (const std::string& setting : environment)
    block.append(setting.c_str(), setting.size() + 1);
  block += '\0';
  PROCESS_INFORMATION process = {};
  // Under Wine with many tests at once, CreateProcess now and then fails
  // with ERROR_INTERNAL_ERROR (1359) before the tool starts; a tool that did
  // not start wrote nothing, so starting it again is safe. Any other error,
  // or the same one five times, fails the case.
  for (int attempt = 1; problem.empty(); ++attempt) {
    if (CreateProcessA(FYL_TOOL_PATH, &commandLine[0], nullptr, nullptr, TRUE, 0,
                       environment.empty() ? nullptr : &block[0], directory.c_str(),
                       &startup, &process))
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
                  const std::string& input, const std::vector<std::string>& environment,
                  const fs::path& out, const fs::path& err, int* status) {
  std::vector<std::string> words = {FYL_TOOL_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // The test's environment, and the call's additions after it.
  std::vector<std::string> settings(environment);
  std::vector<char*> envp;
  for (char** p = environ; *p != nullptr; ++p) envp.push_back(*p);
  for (std::string& setting : settings) envp.push_back(&setting[0]);
  envp.push_back(nullptr);
  pid_t pid;
  int error =
      posix_spawn(&pid, FYL_TOOL_PATH, &actions, nullptr, argv.data(), envp.data());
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

}  // namespace

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tool's output is caught in files of the call's own scratch directory.
ToolRun RunTool(const ToolCall& call) {
  TempDir scratch("fyl-tool-test");
  fs::path out = scratch.PathOf("out"), err = scratch.PathOf("err");
  std::string input =
      call.input.empty() ? "" : (fs::path(FYL_SOURCE_DIR) / call.input).string();
  ToolRun run;
  std::string problem =
      Start((fs::path(FYL_SOURCE_DIR) / call.directory).string(), call.arguments, input,
            call.environment, out, err, &run.status);
  run.out = ReadAll(out.string());
  run.err = ReadAll(err.string());
  if (!problem.empty()) run.err += "[" + problem + "]";
  return run;
}

void ExpectGoldenOutput(const GoldenCase& c) {
  ToolRun run = RunTool(ToolCall{c.directory, c.arguments, c.input, c.environment});
  std::string golden = (fs::path(FYL_SOURCE_DIR) / c.golden).string();
  const char* update = std::getenv("FYL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << run.out;
  }
  EXPECT_EQ(run.out, ReadAll(golden)) << c.golden;
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, "");
}

std::string TestNameOf(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return out;
}

}  // namespace fyl_test
