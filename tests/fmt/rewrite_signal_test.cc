// A rewrite leaves nothing beside the file when it is cut short: a signal
// that ends the process while the new file stands half made removes it, and
// the file holds its old text or its new one, whole. Long names, which the
// temporary name must not push past what the folder takes, are rewritten.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "fmt/rewrite_file.h"
#include "fmt/temporary_file.h"
#include "temp_dir.h"
#include "tool_runner.h"

#if !defined(_WIN32)
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)

namespace fs = std::filesystem;
using fyl_test::ReadAll;
using fyl_test::TempDir;

const char kUnformatted[] = "A   FLOAT\n[BINDINGS]\n";
const char kFormatted[] = "A FLOAT\n[BINDINGS]\n";

size_t EntriesOf(const std::string& dir) {
  size_t count = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
    ++count;
  return count;
}

// Windows paths are shorter than such names, with their folder.
TEST(FmtRewrite, ALongNameIsRewritten) {
  for (size_t length : {244, 255}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = std::string(length - 4, 'n') + ".fyl";
    const std::string path = dir.Write(name, kUnformatted);
    std::string problem;
    EXPECT_TRUE(fyl_fmt::RewriteFile(path, kUnformatted, kFormatted, &problem))
        << problem;
    EXPECT_EQ(ReadAll(path), kFormatted);
    EXPECT_EQ(EntriesOf(dir.path()), 1u);
  }
}

// How a child process ended: the signal that ended it, or 0.
int EndingSignal(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The guard, in a child: each of the signals removes the file and then ends
// the child as it would have; an ignored one is still ignored.
TEST(FmtRewrite, ASignalRemovesTheTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    for (bool ignored : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (ignored ? ", ignored" : ""));
      TempDir dir;
      const std::string path = dir.Write(".a.fyl.fmt-1", "half");
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::signal(signal, ignored ? SIG_IGN : SIG_DFL);
        {
          fyl_fmt::RemovedOnSignal removed(path);
          raise(signal);
        }
        _exit(0);
      }
      EXPECT_EQ(EndingSignal(child), ignored ? 0 : signal);
      EXPECT_EQ(fs::exists(path), ignored);
    }
  }
}

// The whole rewrite, ended by SIGTERM as soon as its new file appears.
TEST(FmtRewrite, ARewriteEndedBySignalLeavesOnlyTheFile) {
  TempDir dir;
  std::string before, after;
  for (int i = 0; i < 1 << 20; ++i) {
    before += "Name" + std::to_string(i) + "   FLOAT\n";
    after += "Name" + std::to_string(i) + " FLOAT\n";
  }
  before += "[BINDINGS]\n";
  after += "[BINDINGS]\n";
  const std::string path = dir.Write("big.fyl", before);
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string problem;
    _exit(fyl_fmt::RewriteFile(path, before, after, &problem) ? 0 : 1);
  }
  struct pollfd ready = {watch, POLLIN, 0};
  const bool created = poll(&ready, 1, 30000) == 1;
  kill(child, SIGTERM);
  const int ending = EndingSignal(child);
  close(watch);
  ASSERT_TRUE(created) << "no new file appeared beside it";
  EXPECT_TRUE(ending == SIGTERM || ending == 0) << ending;
  EXPECT_EQ(EntriesOf(dir.path()), 1u) << "a file was left beside it";
  const std::string now = ReadAll(path);
  EXPECT_TRUE(now == before || now == after);
}

#endif

}  // namespace
