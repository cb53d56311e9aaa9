#include "subprocess.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace fyl_test {

#if defined(_WIN32)

Subprocess::Subprocess(const ProgramCall& call) {
  // No end is inheritable: the program gets copies of its own ends.
  HANDLE childInput, childOutput;
  if (!CreatePipe(&childInput, &input_, nullptr, 0)) throw std::runtime_error("no pipe");
  if (!CreatePipe(&output_, &childOutput, nullptr, 0)) {
    CloseHandle(childInput);
    CloseHandle(input_);
    throw std::runtime_error("no pipe");
  }
  std::string problem =
      process_.Start(call, childInput, childOutput, GetStdHandle(STD_ERROR_HANDLE));
  CloseHandle(childInput);
  CloseHandle(childOutput);
  if (!problem.empty()) {
    CloseHandle(input_);
    CloseHandle(output_);
    throw std::runtime_error("cannot start " + call.program + ": " + problem);
  }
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

Subprocess::~Subprocess() {
  CloseInput();
  process_.Kill();  // its end of the output pipe goes with it
  if (reader_.joinable()) reader_.join();
  CloseHandle(output_);
}

#else

Subprocess::Subprocess(const ProgramCall& call) {
  // The test's ends must not leak into the program, nor into a program that
  // another test of the same process starts.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("no pipe");
  }
  std::string problem = process_.Start(call, in[0], out[1], 2);
  close(in[0]);
  close(out[1]);
  if (!problem.empty()) {
    close(in[1]);
    close(out[0]);
    throw std::runtime_error("cannot start " + call.program + ": " + problem);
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

Subprocess::~Subprocess() {
  CloseInput();
  process_.Kill();
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  close(output_);
}

#endif

int Subprocess::Wait(std::chrono::milliseconds timeout) {
  int status = -1;
  std::string problem = process_.Wait(timeout, &status);
  return problem.empty() ? status : -1;
}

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
