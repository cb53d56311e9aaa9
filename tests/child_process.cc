#include "child_process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fyl_test {
namespace {

// The name of a "NAME=value" setting, with its "=".
std::string NameOf(const std::string& setting) {
  // A leading "=" belongs to the name (Windows keeps "=C:=C:\dir" so).
  size_t equals = setting.find('=', 1);
  return setting.substr(0, equals == std::string::npos ? setting.size() : equals + 1);
}

// Whether the call sets the variable of the test's setting `entry` itself.
bool Overridden(const std::string& entry, const std::vector<std::string>& environment) {
  std::string name = NameOf(entry);
  for (const std::string& setting : environment) {
    std::string other = NameOf(setting);
#if defined(_WIN32)
    // Windows' names do not heed the letter case.
    if (other.size() == name.size() &&
        std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
#else
    if (other == name) return true;
#endif
  }
  return false;
}

// The test's environment without what the call overrides, then the call's.
std::vector<std::string> EnvironmentOf(const ProgramCall& call) {
  std::vector<std::string> settings;
#if defined(_WIN32)
  char* strings = GetEnvironmentStringsA();
  for (const char* p = strings; *p != '\0'; p += std::strlen(p) + 1) {
    if (!Overridden(p, call.environment)) settings.push_back(p);
  }
  FreeEnvironmentStringsA(strings);
#else
  for (char** p = environ; *p != nullptr; ++p) {
    if (!Overridden(*p, call.environment)) settings.push_back(*p);
  }
#endif
  settings.insert(settings.end(), call.environment.begin(), call.environment.end());
  return settings;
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

#endif

}  // namespace

#if defined(_WIN32)

std::string ChildProcess::Start(const ProgramCall& call, StandardHandle in,
                                StandardHandle out, StandardHandle err) {
  if (running_) return "it runs already";
  if (call.addressSpace != 0) return "no address space limit on this system";
  // Inheritable copies for the program, closed once it has its own.
  HANDLE self = GetCurrentProcess();
  HANDLE handles[3] = {nullptr, nullptr, nullptr};
  StandardHandle given[3] = {in, out, err};
  std::string problem;
  for (int i = 0; i < 3; ++i) {
    // A test without a handle there (no console) hands on none.
    if (given[i] == nullptr || given[i] == INVALID_HANDLE_VALUE) continue;
    if (!DuplicateHandle(self, given[i], self, &handles[i], 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      problem =
          "cannot hand on the standard handles: error " + std::to_string(GetLastError());
    }
  }
  std::string commandLine = QuoteArgument(call.program);
  for (const std::string& argument : call.arguments)
    commandLine += " " + QuoteArgument(argument);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  std::string block;
  for (const std::string& setting : EnvironmentOf(call))
    block.append(setting.c_str(), setting.size() + 1);
  block += '\0';
  PROCESS_INFORMATION process = {};
  // Under Wine with many tests at once, CreateProcess now and then fails
  // with ERROR_INTERNAL_ERROR (1359) before the program starts; a program
  // that did not start read and wrote nothing, so starting it again is safe.
  // Any other error, or the same one five times, fails the start.
  for (int attempt = 1; problem.empty(); ++attempt) {
    if (CreateProcessA(call.program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                       call.environment.empty() ? nullptr : &block[0],
                       call.directory.empty() ? nullptr : call.directory.c_str(),
                       &startup, &process))
      break;
    DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 5)
      problem = "CreateProcess failed: error " + std::to_string(error);
    else
      Sleep(50 * attempt);
  }
  for (HANDLE handle : handles) {
    if (handle != nullptr) CloseHandle(handle);
  }
  if (!problem.empty()) return problem;
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  running_ = true;
  return "";
}

std::string ChildProcess::Wait(std::chrono::milliseconds timeout, int* status) {
  if (process_ == nullptr) return "it was never started";
  if (running_) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0) {
      Kill();
      return "it ran longer than " +
             std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
             " s";
    }
    running_ = false;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  *status = static_cast<int>(code);
  return "";
}

void ChildProcess::Kill() {
  if (!running_) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, INFINITE);
  running_ = false;
}

ChildProcess::~ChildProcess() {
  Kill();
  if (process_ != nullptr) CloseHandle(process_);
}

#else

std::string ChildProcess::Start(const ProgramCall& call, StandardHandle in,
                                StandardHandle out, StandardHandle err) {
  if (running_) return "it runs already";
  std::vector<std::string> words = {call.program};
  words.insert(words.end(), call.arguments.begin(), call.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  std::vector<std::string> settings = EnvironmentOf(call);
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(&setting[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy, so the test's handles may have it.
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  if (!call.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, call.directory.c_str());
  int error = posix_spawn(&pid_, call.program.c_str(), &actions, nullptr, argv.data(),
                          envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::string("posix_spawn failed: ") + std::strerror(error);
  running_ = true;
  if (call.addressSpace != 0) {
    // posix_spawn returns once the program is in place, before it can have
    // been handed anything to read.
#if defined(__linux__)
    struct rlimit limit = {call.addressSpace, call.addressSpace};
    if (prlimit(pid_, RLIMIT_AS, &limit, nullptr) != 0) {
      std::string problem = std::string("prlimit failed: ") + std::strerror(errno);
      Kill();
      return problem;
    }
#else
    Kill();
    return "no address space limit on this system";
#endif
  }
  return "";
}

std::string ChildProcess::Wait(std::chrono::milliseconds timeout, int* status) {
  if (pid_ < 0) return "it was never started";
  // Polled, so that a hang is noticed; the programs are quick, so the first
  // polls come soon.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::microseconds(200);
  while (running_) {
    pid_t done = waitpid(pid_, &waitStatus_, WNOHANG);
    if (done == pid_) {
      running_ = false;
      break;
    }
    if (done < 0 && errno != EINTR) {
      running_ = false;
      return std::string("waitpid: ") + std::strerror(errno);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      return "it ran longer than " +
             std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
             " s";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  if (WIFSIGNALED(waitStatus_))
    return "it died of signal " + std::to_string(WTERMSIG(waitStatus_));
  *status = WEXITSTATUS(waitStatus_);
  return "";
}

void ChildProcess::Kill() {
  if (!running_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, &waitStatus_, 0);
  running_ = false;
}

ChildProcess::~ChildProcess() {
  Kill();
}

#endif

}  // namespace fyl_test
