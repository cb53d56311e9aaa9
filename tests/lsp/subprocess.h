// A program that a test talks to while it runs (the language server): its
// standard input and output on pipes, its standard error the test's own,
// started and waited for by child_process.h, and a timeout on every wait.

#ifndef FYL_TESTS_LSP_SUBPROCESS_H_
#define FYL_TESTS_LSP_SUBPROCESS_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "child_process.h"

namespace fyl_test {

class Subprocess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit Subprocess(const ProgramCall& call);
  // Kills the program if it still runs.
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  void Write(const std::string& bytes);
  void CloseInput();

  // Waits until `complete` holds for the output read so far, and hands that
  // output to `take`, which may consume it; false when the timeout passes
  // first or the output ends without it.
  bool Await(const std::function<bool(std::string* output)>& complete,
             std::chrono::milliseconds timeout);

  // The exit status; -1 when the program had to be killed at the timeout,
  // or did not exit by itself.
  int Wait(std::chrono::milliseconds timeout);

 private:
  void ReadOutput();

  ChildProcess process_;
#if defined(_WIN32)
  void* input_ = nullptr;
  void* output_ = nullptr;
#else
  int input_ = -1;
  int output_ = -1;
#endif
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_text_;
  bool output_ended_ = false;
  std::atomic<bool> stop_{false};
};

}  // namespace fyl_test

#endif  // FYL_TESTS_LSP_SUBPROCESS_H_
