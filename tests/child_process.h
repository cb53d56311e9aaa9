// Starting a program from a test as a person would, without a shell: its
// arguments as they are, its working directory and environment, its
// standard input, output and error on handles the test gives; and waiting
// for it with a deadline, after which it is killed. The one place where the
// tests start programs (the tool, the language server, the editor).

#ifndef FYL_TESTS_CHILD_PROCESS_H_
#define FYL_TESTS_CHILD_PROCESS_H_

#include <chrono>
#include <string>
#include <vector>

namespace fyl_test {

#if defined(_WIN32)
using StandardHandle = void*;  // a HANDLE
#else
using StandardHandle = int;  // a file descriptor
#endif

struct ProgramCall {
  std::string program;                 // the executable's path
  std::vector<std::string> arguments;  // after the program's own name
  std::string directory;               // where it runs; "" for the test's own
  // "NAME=value", each over the test's own setting of NAME.
  std::vector<std::string> environment;
  // Linux: the most address space the program may take, in bytes (0: no
  // limit), set as it starts, before it can have read any of its input; so
  // that a program that reads without a bound fails fast instead of taking
  // the machine's memory.
  unsigned long long addressSpace = 0;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills the program if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program on `in`, `out` and `err`, which stay the test's to
  // close. The test's own ends of pipes must not be inheritable (FD_CLOEXEC;
  // on Windows, not marked inheritable), or the program holds them open.
  // Returns "" once it runs, else what kept it from starting.
  std::string Start(const ProgramCall& call, StandardHandle in, StandardHandle out,
                    StandardHandle err);

  // Waits for the program to end, for `timeout` at the most: "" with its
  // exit status in `status`, or what went wrong ("it ran longer than 60 s",
  // killed then; "it died of signal 11"), `status` left as it was.
  std::string Wait(std::chrono::milliseconds timeout, int* status);

  bool running() const { return running_; }
  void Kill();

 private:
#if defined(_WIN32)
  void* process_ = nullptr;
#else
  int pid_ = -1;
  int waitStatus_ = 0;  // as waitpid gives it
#endif
  bool running_ = false;
};

}  // namespace fyl_test

#endif  // FYL_TESTS_CHILD_PROCESS_H_
