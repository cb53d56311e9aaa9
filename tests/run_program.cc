#include "run_program.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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
extern char** environ;
#endif

namespace fyl_test {
namespace {

std::string ReadAll(const std::string& path) {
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

std::string Start(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory, const std::string& in,
                  const std::string& out, const std::string& err, int seconds,
                  int* status) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE handles[3] = {open(in, GENERIC_READ, OPEN_EXISTING),
                       open(out, GENERIC_WRITE, CREATE_NEW),
                       open(err, GENERIC_WRITE, CREATE_NEW)};
  std::string problem;
  for (HANDLE handle : handles) {
    if (handle == INVALID_HANDLE_VALUE) problem = "cannot open the standard handles";
  }
  std::string commandLine = QuoteArgument(program);
  for (const std::string& argument : arguments)
    commandLine += " " + QuoteArgument(argument);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  PROCESS_INFORMATION process = {};
  if (problem.empty() &&
      !CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                      nullptr, directory.c_str(), &startup, &process)) {
    problem = "CreateProcess failed: error " + std::to_string(GetLastError());
  }
  for (HANDLE handle : handles) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);  // the program has its own
  }
  if (!problem.empty()) return problem;
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, (DWORD)seconds * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    problem = "it ran longer than " + std::to_string(seconds) + " s";
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    *status = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  return problem;
}

#else

std::string Start(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory, const std::string& in,
                  const std::string& out, const std::string& err, int seconds,
                  int* status) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid;
  const int error =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::string("posix_spawn failed: ") + std::strerror(error);

  // Polled, so that a hang is noticed; the programs are quick, so the first
  // polls come soon.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto pause = std::chrono::microseconds(200);
  int wait = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wait, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      return std::string("waitpid: ") + std::strerror(errno);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait, 0);
      return "it ran longer than " + std::to_string(seconds) + " s";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  if (WIFEXITED(wait)) {
    *status = WEXITSTATUS(wait);
    return "";
  }
  return "it died of signal " + std::to_string(WTERMSIG(wait));
}

#endif

}  // namespace

ProgramRun RunProgram(const std::string& program,
                      const std::vector<std::string>& arguments,
                      const std::string& directory, const std::string& input,
                      int seconds) {
  TempDir scratch("fyl-run");
  const std::string in = scratch.Write("in", input);
  const std::string out = scratch.PathOf("out"), err = scratch.PathOf("err");
  ProgramRun run;
  run.problem = Start(program, arguments, directory, in, out, err, seconds, &run.status);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

}  // namespace fyl_test
