// Running a program of the build as a person runs it, for the tests of the
// tool: no shell between, its standard input from a text, its standard
// output and error caught in files of the call's own scratch directory, and
// a time limit after which it is killed.

#ifndef FYL_TESTS_RUN_PROGRAM_H_
#define FYL_TESTS_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace fyl_test {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out, err;
  std::string problem;  // what kept it from running or ending; empty if nothing
};

// Runs `program` with `arguments` in `directory`, `input` on its standard
// input, for at most `seconds`.
ProgramRun RunProgram(const std::string& program,
                      const std::vector<std::string>& arguments,
                      const std::string& directory, const std::string& input = "",
                      int seconds = 60);

}  // namespace fyl_test

#endif  // FYL_TESTS_RUN_PROGRAM_H_
