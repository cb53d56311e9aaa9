// Running the fyl tool as a person does, without a shell: its arguments, its
// working directory, its standard input, and what it writes and returns.
// Shared by the tests of the tool's commands.

#ifndef FYL_TESTS_TOOL_RUNNER_H_
#define FYL_TESTS_TOOL_RUNNER_H_

#include <ostream>
#include <string>
#include <vector>

namespace fyl_test {

struct ToolRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out, err;
};

// Paths relative to the source tree, or absolute (a test's scratch
// directory).
struct ToolCall {
  std::string directory;  // where the tool runs
  std::vector<std::string> arguments;
  std::string input;                     // a file as stdin; "" for none
  std::vector<std::string> environment;  // "NAME=value", over the test's own
  unsigned long long addressSpace = 0;   // as in ProgramCall (child_process.h)
};

// Runs the tool, killing it when it runs past a minute. Whatever kept it
// from running or ending is added to what it wrote on stderr.
ToolRun RunTool(const ToolCall& call);
inline ToolRun RunTool(const std::string& directory,
                       const std::vector<std::string>& arguments) {
  return RunTool(ToolCall{directory, arguments, "", {}});
}

// The whole of a file, as bytes.
std::string ReadAll(const std::string& path);

// A call and the standard output it must give, from a golden file of the
// source tree, and its exit status; stderr must stay empty.
struct GoldenCase {
  std::string name;       // the test's name
  std::string directory;  // as in ToolCall
  std::vector<std::string> arguments;
  std::string golden;  // relative to the source tree
  int status;
  std::string input = "";  // as in ToolCall
  std::vector<std::string> environment = {};
};

inline void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

// Checks the call against its golden file. FYL_UPDATE_GOLDEN=1 in the
// environment rewrites the golden file from the tool's output instead.
void ExpectGoldenOutput(const GoldenCase& c);

// The case's name as a test name: letters, digits and underscores.
std::string TestNameOf(const std::string& name);

}  // namespace fyl_test

#endif  // FYL_TESTS_TOOL_RUNNER_H_
