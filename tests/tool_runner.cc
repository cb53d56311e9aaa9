#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "temp_dir.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fyl_test {
namespace {

namespace fs = std::filesystem;

// Longer than any call takes on the slowest leg; a tool that hangs is killed
// after it and the case fails.
const std::chrono::seconds kToolSeconds(60);

// The tool's standard handles: `input` (the null device for "") to read, and
// two new files to write.
class StandardFiles {
 public:
  StandardFiles(const std::string& input, const fs::path& out, const fs::path& err) {
#if defined(_WIN32)
    auto open = [](const std::string& path, DWORD access, DWORD disposition) {
      return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    handles_[0] = open(input.empty() ? "NUL" : input, GENERIC_READ, OPEN_EXISTING);
    handles_[1] = open(out.string(), GENERIC_WRITE, CREATE_NEW);
    handles_[2] = open(err.string(), GENERIC_WRITE, CREATE_NEW);
    for (HANDLE handle : handles_) ok_ = ok_ && handle != INVALID_HANDLE_VALUE;
#else
    handles_[0] = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY | O_CLOEXEC);
    handles_[1] = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    handles_[2] = open(err.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    for (int handle : handles_) ok_ = ok_ && handle >= 0;
#endif
  }
  ~StandardFiles() {
#if defined(_WIN32)
    for (HANDLE handle : handles_) {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
#else
    for (int handle : handles_) {
      if (handle >= 0) close(handle);
    }
#endif
  }
  StandardFiles(const StandardFiles&) = delete;
  StandardFiles& operator=(const StandardFiles&) = delete;

  bool ok() const {
    return ok_;
  }
  StandardHandle operator[](int i) const {
    return handles_[i];
  }

 private:
  StandardHandle handles_[3];
  bool ok_ = true;
};

// Runs the tool; what kept it from running or ending, "" when nothing did.
std::string Start(const ToolCall& call, const std::string& directory,
                  const std::string& input, const fs::path& out, const fs::path& err,
                  int* status) {
  StandardFiles files(input, out, err);
  if (!files.ok()) return "cannot open the standard handles";
  ChildProcess tool;
  ProgramCall program{FYL_TOOL_PATH, call.arguments, directory, call.environment};
  program.addressSpace = call.addressSpace;
  std::string problem = tool.Start(program, files[0], files[1], files[2]);
  if (!problem.empty()) return problem;
  problem = tool.Wait(kToolSeconds, status);
  return problem.empty() ? "" : "the tool: " + problem;
}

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
  std::string problem = Start(call, (fs::path(FYL_SOURCE_DIR) / call.directory).string(),
                              input, out, err, &run.status);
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
