#include "subprocess.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace fyl_test {

#if defined(_WIN32)

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace

Subprocess::Subprocess(const Options& options) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE childInput, childOutput, input, output;
  if (!CreatePipe(&childInput, &input, &inherit, 0)) {
    throw std::runtime_error("no pipe");
  }
  if (!CreatePipe(&output, &childOutput, &inherit, 0)) {
    throw std::runtime_error("no pipe");
  }
  SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string commandLine;
  for (const std::string& argument : options.argv) {
    commandLine += (commandLine.empty() ? "" : " ") + QuoteArgument(argument);
  }
  PROCESS_INFORMATION info;
  // Under Wine with many tests at once, CreateProcess now and then fails
  // with ERROR_INTERNAL_ERROR before the program starts; a program that did
  // not start has read nothing, so starting it again is safe.
  BOOL started = FALSE;
  for (int attempt = 1; !started; ++attempt) {
    started = CreateProcessA(
        options.argv[0].c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
        options.directory.empty() ? nullptr : options.directory.c_str(), &startup, &info);
    if (started || GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5) break;
    Sleep(50 * attempt);
  }
  CloseHandle(childInput);
  CloseHandle(childOutput);
  if (!started) {
    CloseHandle(input);
    CloseHandle(output);
    throw std::runtime_error("cannot start " + options.argv[0]);
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  input_ = input;
  output_ = output;
  reader_ = std::thread(&Subprocess::ReadOutput, this);
}

void Subprocess::ReadOutput() {
  char buffer[4096];
  DWORD got;
  while (ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    output_text_.append(buffer, got);
    changed_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  output_ended_ = true;
  changed_.notify_all();
}

void Subprocess::Write(const std::string& bytes) {
  DWORD written;
  if (input_ != nullptr) {
    WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

void Subprocess::CloseInput() {
  if (input_ != nullptr) CloseHandle(input_);
  input_ = nullptr;
}

int Subprocess::Wait(std::chrono::milliseconds timeout) {
  if (!exited_) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0) {
      Kill();
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    status_ = static_cast<int>(code);
    exited_ = true;
  }
  return status_;
}

void Subprocess::Kill() {
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, INFINITE);
  exited_ = true;
  status_ = -1;
}

Subprocess::~Subprocess() {
  CloseInput();
  if (!exited_) Kill();
  if (reader_.joinable()) reader_.join();
  CloseHandle(output_);
  CloseHandle(process_);
}

#else

Subprocess::Subprocess(const Options& options) {
  int in[2], out[2];
  if (pipe(in) != 0) throw std::runtime_error("no pipe");
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("no pipe");
  }
  // The test's ends must not leak into the child, nor into a child that
  // another test of the same process starts.
  fcntl(in[1], F_SETFD, FD_CLOEXEC);
  fcntl(out[0], F_SETFD, FD_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  if (!options.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  }

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    bool replaced = false;
    for (const auto& setting : options.environment) {
      replaced =
          replaced || text.compare(0, setting.first.size() + 1, setting.first + "=") == 0;
    }
    if (!replaced) environment.push_back(text);
  }
  for (const auto& setting : options.environment) {
    environment.push_back(setting.first + "=" + setting.second);
  }
  std::vector<char*> envp, argv;
  for (std::string& entry : environment) envp.push_back(&entry[0]);
  envp.push_back(nullptr);
  std::vector<std::string> arguments = options.argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (error != 0) {
    close(in[1]);
    close(out[0]);
    throw std::runtime_error("cannot start " + options.argv[0] + ": " +
                             std::strerror(error));
  }
  input_ = in[1];
  output_ = out[0];
  reader_ = std::thread(&Subprocess::ReadOutput, this);
}

void Subprocess::ReadOutput() {
  char buffer[4096];
  for (;;) {
    // A program's own children may hold the pipe open after it ends: the
    // destructor's stop must not wait for them.
    struct pollfd ready = {output_, POLLIN, 0};
    int polled = poll(&ready, 1, 50);
    if (stop_) break;
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    if (polled < 0) break;
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    output_text_.append(buffer, static_cast<size_t>(got));
    changed_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  output_ended_ = true;
  changed_.notify_all();
}

void Subprocess::Write(const std::string& bytes) {
  // A server that stopped reading would fill the pipe and block the test:
  // SIGPIPE is ignored so that a closed pipe makes write fail instead.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  while (input_ >= 0 && written < bytes.size()) {
    ssize_t n = write(input_, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
}

void Subprocess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

int Subprocess::Wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exited_) {
    int status;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

void Subprocess::Kill() {
  kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
  exited_ = true;
  status_ = -1;
}

Subprocess::~Subprocess() {
  CloseInput();
  if (!exited_) Kill();
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  close(output_);
}

#endif

bool Subprocess::Await(const std::function<bool(std::string* output)>& complete,
                       std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (complete(&output_text_)) return true;
    if (output_ended_) return false;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      return complete(&output_text_);
    }
  }
}

}  // namespace fyl_test
