// fyl fmt --write keeps what a file is: a read-only file stays as it is, the
// owner, group and permissions stay, and so do every name of the file and a
// symbolic link to it. A refusal is said with the file's name and why, with
// exit status 2, and the other files are still rewritten.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fmt/rewrite_file.h"
#include "temp_dir.h"
#include "tool_runner.h"

#if !defined(_WIN32)
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using fyl_test::ReadAll;
using fyl_test::RunTool;
using fyl_test::TempDir;
using fyl_test::ToolRun;

const char kUnformatted[] = "A   FLOAT\n[BINDINGS]\n";
const char kFormatted[] = "A FLOAT\n[BINDINGS]\n";

std::string Octal(unsigned mode) {
  char text[16];
  snprintf(text, sizeof text, "mode %o", mode);
  return text;
}

// Root too leaves a file alone that its permissions let nobody write.
TEST(FmtRewrite, AReadOnlyFileStaysAsItIs) {
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
        fs::perms::owner_read}) {
    SCOPED_TRACE(Octal(static_cast<unsigned>(mode)));
    TempDir dir;
    const std::string readOnly = dir.Write("read-only.fyl", kUnformatted);
    const std::string other = dir.Write("other.fyl", kUnformatted);
    fs::permissions(readOnly, mode);
    ToolRun run = RunTool(dir.path(), {"fmt", "--write", "read-only.fyl", "other.fyl"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "fyl: read-only.fyl: cannot be rewritten: it is read-only\n");
    EXPECT_EQ(ReadAll(readOnly), kUnformatted);
    EXPECT_EQ(ReadAll(other), kFormatted);
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(readOnly).permissions(), mode);
#endif
    fs::permissions(readOnly, fs::perms::owner_all);  // Windows removes no read-only file
  }
}

#if !defined(_WIN32)

struct stat StatusOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
  return status;
}

const uid_t kNobody = 65534;
const gid_t kNoGroup = 65534;

// Root rewrites another user's file for that user: the new file takes its
// owner and group, then its permissions, set-ID bits included, which a
// change of owner would clear.
TEST(FmtRewrite, RootKeepsTheOwnerGroupAndPermissions) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  for (const mode_t mode : {0640, 04750, 02775}) {
    SCOPED_TRACE(Octal(mode));
    TempDir dir;
    const std::string path = dir.Write("theirs.fyl", kUnformatted);
    ASSERT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << std::strerror(errno);
    ToolRun run = RunTool(dir.path(), {"fmt", "--write", "theirs.fyl"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadAll(path), kFormatted);
    const struct stat status = StatusOf(path);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNoGroup);
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
}

// A rename would split a file with several names: it is written in place,
// so that every name sees the new text. A symbolic link stays a link, and
// the file it names is rewritten.
TEST(FmtRewrite, EveryNameOfTheFileSeesTheNewText) {
  struct Case {
    const char* what;
    bool twin;  // twin.fyl: a second name of file.fyl
    bool link;  // link.fyl: a symbolic link to file.fyl, which the call names
  } cases[] = {
      {"a file with two names", true, false},
      {"a symbolic link", false, true},
      {"a symbolic link to a file with two names", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.Write("file.fyl", kUnformatted);
    std::vector<std::string> names = {"file.fyl"};
    if (c.twin) {
      fs::create_hard_link(file, dir.PathOf("twin.fyl"));
      names.push_back("twin.fyl");
    }
    if (c.link) {
      fs::create_symlink("file.fyl", dir.PathOf("link.fyl"));
      names.push_back("link.fyl");
    }
    const ino_t inode = StatusOf(file).st_ino;
    ToolRun run =
        RunTool(dir.path(), {"fmt", "--write", c.link ? "link.fyl" : "file.fyl"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& name : names) {
      EXPECT_EQ(ReadAll(dir.PathOf(name)), kFormatted) << name;
    }
    if (c.link) {
      EXPECT_TRUE(fs::is_symlink(dir.PathOf("link.fyl")));
    }
    if (c.twin) {
      EXPECT_EQ(StatusOf(file).st_ino, inode) << "not written in place";
      EXPECT_EQ(StatusOf(file).st_nlink, 2u);
    }
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(left, names) << "a file was left beside it";
  }
}

// --write replaces only a regular file: what else stands at the path (after
// its symbolic links) is refused before anything is read from it, and stays
// what it was; the other files are still rewritten.
TEST(FmtRewrite, OnlyARegularFileIsReplaced) {
  struct Case {
    const char* name;
    const char* message;
    bool rootOnly;
  } cases[] = {
      {"fifo", "it is a FIFO", false},
      {"link-to-fifo", "it is a FIFO", false},
      {"device", "it is a character device", true},
      {"folder", "it is a directory", false},
      {"socket", "it is a socket", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rootOnly && geteuid() != 0) continue;  // only root makes device nodes
    TempDir dir;
    const std::string path = dir.PathOf(c.name);
    const std::string what = c.name;
    int socketFd = -1;
    if (what == "fifo" || what == "link-to-fifo") {
      ASSERT_EQ(mkfifo(dir.PathOf("fifo.fyl").c_str(), 0600), 0) << std::strerror(errno);
      if (what == "link-to-fifo") {
        fs::create_symlink("fifo.fyl", path);
      } else {
        fs::rename(dir.PathOf("fifo.fyl"), path);
      }
    } else if (what == "device") {
      // The node of /dev/zero: endless zero bytes, were it read.
      ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0)
          << std::strerror(errno);
    } else if (what == "folder") {
      fs::create_directory(path);
    } else {
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) continue;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(socketFd, 0);
      ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
          << std::strerror(errno);
    }
    const std::string other = dir.Write("other.fyl", kUnformatted);
    const struct stat before = StatusOf(path);
    ToolRun run = RunTool(dir.path(), {"fmt", "--write", c.name, "other.fyl"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "fyl: " + what + ": cannot be rewritten: " + c.message + "\n");
    const struct stat after = StatusOf(path);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(ReadAll(other), kFormatted);
    if (socketFd >= 0) close(socketFd);
  }
}

// The file found before the read must still be the one that the new text
// replaces: another file or a FIFO put in its place meanwhile stays.
TEST(FmtRewrite, AFileSwappedMeanwhileIsLeftAlone) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "another file");
    TempDir dir;
    const std::string path = dir.Write("file.fyl", kUnformatted);
    fyl_fmt::RewriteTarget target;
    std::string problem;
    ASSERT_TRUE(fyl_fmt::FindRewriteTarget(path, &target, &problem)) << problem;
    const std::string swapped = dir.PathOf("swapped");
    if (fifo) {
      ASSERT_EQ(mkfifo(swapped.c_str(), 0600), 0) << std::strerror(errno);
    } else {
      fyl_test::WriteFile(swapped, kUnformatted);
    }
    fs::rename(swapped, path);
    const struct stat before = StatusOf(path);
    EXPECT_FALSE(fyl_fmt::RewriteFile(target, kUnformatted, kFormatted, &problem));
    EXPECT_EQ(problem, fifo ? "it is a FIFO now"
                            : "another file took its place while it was formatted");
    EXPECT_EQ(StatusOf(path).st_ino, before.st_ino);
    if (!fifo) {
      EXPECT_EQ(ReadAll(path), kUnformatted);
    }
  }
}

// This process as the user nobody, with no supplementary group, for one
// scope: it may become root again, since its real user stays root.
class AsNobody {
 public:
  AsNobody() : group_(getegid()), groups_(getgroups(0, nullptr)) {
    groups_.resize(getgroups(groups_.size(), groups_.data()));
    ok_ = setgroups(0, nullptr) == 0 && setegid(kNoGroup) == 0 && seteuid(kNobody) == 0;
  }
  ~AsNobody() {
    EXPECT_EQ(seteuid(0), 0);
    EXPECT_EQ(setegid(group_), 0);
    EXPECT_EQ(setgroups(groups_.size(), groups_.data()), 0);
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;
  bool ok() const { return ok_; }

 private:
  gid_t group_;
  std::vector<gid_t> groups_;
  bool ok_;
};

// A user who is not root may not give a new file to another user: the file
// is written in place, and keeps its owner and group. One that the user may
// not write, although it is writable, is left as it is.
TEST(FmtRewrite, AnotherUsersFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can take another user's part";
  struct Case {
    const char* what;
    gid_t group;
    mode_t mode;
    std::string problem;  // "" when it is rewritten
  } cases[] = {
      {"writable by its group", kNoGroup, 0664, ""},
      {"writable by all", 0, 0646, ""},
      {"writable by its owner alone", 0, 0644, std::strerror(EACCES)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.Write("roots.fyl", kUnformatted);
    ASSERT_EQ(chown(path.c_str(), 0, c.group), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0) << std::strerror(errno);
    const ino_t inode = StatusOf(path).st_ino;
    bool rewritten;
    std::string problem;
    {
      AsNobody nobody;
      ASSERT_TRUE(nobody.ok()) << std::strerror(errno);
      if (access(dir.path().c_str(), W_OK | X_OK) != 0) {
        GTEST_SKIP() << "the user nobody cannot reach " << dir.path();
      }
      rewritten = fyl_fmt::RewriteFile(path, kUnformatted, kFormatted, &problem);
    }
    EXPECT_EQ(rewritten, c.problem.empty());
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(ReadAll(path), c.problem.empty() ? kFormatted : kUnformatted);
    const struct stat status = StatusOf(path);
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_gid, c.group);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              1)
        << "a file was left beside it";
  }
}

#endif

}  // namespace
