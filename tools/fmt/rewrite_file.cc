#include "fmt/rewrite_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "analysis/opened_path.h"
#include "fmt/file_properties.h"
#include "fmt/temporary_file.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fyl_fmt {
namespace {

namespace fs = std::filesystem;

// A file's status by its path, on Windows through the wide API.
#if defined(_WIN32)
typedef struct _stat64 FileStatus;
int StatusOf(const fs::path& path, FileStatus* status) {
  return _wstat64(path.c_str(), status);
}
#else
typedef struct stat FileStatus;
int StatusOf(const fs::path& path, FileStatus* status) {
  return stat(path.c_str(), status);
}
#endif

// Keeps the first failure's errno through the clean-up steps after it.
class Steps {
 public:
  bool ok() const { return error_ == 0; }
  bool Take(bool done) {
    if (!done && error_ == 0) error_ = errno != 0 ? errno : EIO;
    return done;
  }
  std::string Why() const { return strerror(error_); }

 private:
  int error_ = 0;
};

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
#if defined(_WIN32)
    int wrote = _write(fd, text.data() + done,
                       (unsigned)std::min<size_t>(text.size() - done, 1u << 30));
#else
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
#endif
    if (wrote <= 0) return false;
    done += (size_t)wrote;
  }
  return true;
}

// What stands at a path that is no regular file, as "it is ..." says it.
std::string WhatStands(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a directory";
    case S_IFCHR:
      return "a character device";
#if !defined(_WIN32)
    case S_IFIFO:
      return "a FIFO";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
#endif
  }
  return "no regular file";
}

// Whether `status` is still the regular file that `target` found.
bool StillTheFile(const FileStatus& status, const RewriteTarget& target,
                  std::string* problem) {
  if ((status.st_mode & S_IFMT) != S_IFREG) {
    *problem = "it is " + WhatStands(status.st_mode) + " now";
    return false;
  }
  if ((unsigned long long)status.st_dev != target.device ||
      (unsigned long long)status.st_ino != target.inode) {
    *problem = "another file took its place while it was formatted";
    return false;
  }
  return true;
}

bool StillTheFile(const fs::path& path, const RewriteTarget& target,
                  std::string* problem) {
  FileStatus status;
  if (StatusOf(path, &status) != 0) {
    *problem = strerror(errno);
    return false;
  }
  return StillTheFile(status, target, problem);
}

#if defined(_WIN32)

bool ReplaceByRename(const fs::path& target, const RewriteTarget& file,
                     const FileStatus& status, const std::string& text,
                     std::string* problem) {
  fs::path temporary;
  RemovedOnSignal removed;
  const int fd = CreateBeside(target, &temporary, problem, &removed);
  if (fd < 0) return false;
  Steps steps;
  if (steps.Take(WriteAll(fd, text))) steps.Take(_commit(fd) == 0);
  steps.Take(_close(fd) == 0);
  if (steps.ok()) {
    steps.Take(_wchmod(temporary.c_str(), status.st_mode & (_S_IREAD | _S_IWRITE)) == 0);
  }
  if (!steps.ok()) {
    *problem = steps.Why();
    _wremove(temporary.c_str());
    return false;
  }
  if (!StillTheFile(target, file, problem)) {
    _wremove(temporary.c_str());
    return false;
  }
  if (MoveFileExW(temporary.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    *problem = "the new file cannot be renamed over it (Windows error " +
               std::to_string(GetLastError()) + ")";
    _wremove(temporary.c_str());
    return false;
  }
  return true;
}

#else

bool WriteInPlace(const fs::path& target, const RewriteTarget& identity,
                  const std::string& before, const std::string& after,
                  std::string* problem) {
  fs::path copy;
  Steps kept;
  {
    // Until the file itself is written, the copy is of no use to anyone.
    RemovedOnSignal removed;
    const int fd = CreateBeside(target, &copy, problem, &removed);
    if (fd < 0) return false;
    if (kept.Take(WriteAll(fd, before))) kept.Take(fsync(fd) == 0);
    kept.Take(close(fd) == 0);
    if (!kept.ok()) remove(copy.c_str());
  }
  if (!kept.ok()) {
    *problem = "cannot keep its old text beside it: " + kept.Why();
    return false;
  }
  // Without waiting for a reader, should a FIFO have taken its place.
  const int file = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    *problem = strerror(errno);
    remove(copy.c_str());
    return false;
  }
  struct stat opened;
  if (fstat(file, &opened) != 0 || !StillTheFile(opened, identity, problem)) {
    if (problem->empty()) *problem = strerror(errno);
    close(file);
    remove(copy.c_str());
    return false;
  }
  Steps steps;
  if (steps.Take(WriteAll(file, after)) &&
      steps.Take(ftruncate(file, (off_t)after.size()) == 0)) {
    steps.Take(fsync(file) == 0);
  }
  steps.Take(close(file) == 0);
  if (!steps.ok()) {
    *problem = steps.Why() + "; its old text is kept in " + copy.string();
    return false;
  }
  remove(copy.c_str());
  return true;
}

// False with `problem` empty when the new file cannot take the old one's
// owner, group, access control list or extended attributes, and the file is
// to be written in place instead.
bool ReplaceByRename(const fs::path& target, const RewriteTarget& file,
                     const FileStatus& status, const std::string& text,
                     std::string* problem) {
  fs::path temporary;
  RemovedOnSignal removed;
  const int fd = CreateBeside(target, &temporary, problem, &removed);
  if (fd < 0) return false;
  struct stat made;
  Steps steps;
  bool inPlace = false;
  if (steps.Take(fstat(fd, &made) == 0) &&
      (made.st_uid != status.st_uid || made.st_gid != status.st_gid) &&
      fchown(fd, status.st_uid, status.st_gid) != 0) {
    inPlace = true;
  }
  if (steps.ok() && !inPlace) {
    switch (TakeProperties(target.string(), fd, problem)) {
      case Taken::kAll:
        break;
      case Taken::kRefused:
        inPlace = true;
        break;
      case Taken::kFailed:
        close(fd);
        remove(temporary.c_str());
        return false;
    }
  }
  if (inPlace) {
    close(fd);
    remove(temporary.c_str());
    return false;
  }
  // The permissions last: a change of owner clears the set-ID bits, and a
  // mode set after the access list keeps it (its group bits are the mask).
  if (steps.ok() && steps.Take(WriteAll(fd, text)) &&
      steps.Take(fchmod(fd, status.st_mode & 07777) == 0)) {
    steps.Take(fsync(fd) == 0);
  }
  steps.Take(close(fd) == 0);
  if (steps.ok() && !StillTheFile(target, file, problem)) {
    remove(temporary.c_str());
    return false;
  }
  if (steps.ok()) steps.Take(rename(temporary.c_str(), target.c_str()) == 0);
  if (!steps.ok()) {
    *problem = steps.Why();
    remove(temporary.c_str());
    return false;
  }
  if (!FlushFolderOf(target)) {
    *problem = "it is rewritten, but its folder cannot be flushed to disk: " +
               std::string(strerror(errno));
    return false;
  }
  return true;
}

#endif

}  // namespace

bool FindRewriteTarget(const std::string& path, RewriteTarget* target,
                       std::string* problem) {
  problem->clear();
  std::error_code error;
  fs::path found = fyl_tool::AsOpened(path);
  if (fs::is_symlink(found, error)) found = fs::canonical(found, error);
  if (error) {
    *problem = error.message();
    return false;
  }
  FileStatus status;
  if (StatusOf(found, &status) != 0) {
    *problem = strerror(errno);
    return false;
  }
  if ((status.st_mode & S_IFMT) != S_IFREG) {
    *problem = "it is " + WhatStands(status.st_mode);
    return false;
  }
  target->path = found;
  target->device = (unsigned long long)status.st_dev;
  target->inode = (unsigned long long)status.st_ino;
  return true;
}

bool RewriteFile(const std::string& path, const std::string& before,
                 const std::string& after, std::string* problem) {
  RewriteTarget target;
  return FindRewriteTarget(path, &target, problem) &&
         RewriteFile(target, before, after, problem);
}

bool RewriteFile(const RewriteTarget& file, const std::string& before,
                 const std::string& after, std::string* problem) {
  problem->clear();
  const fs::path& target = file.path;
  FileStatus status;
  if (StatusOf(target, &status) != 0) {
    *problem = strerror(errno);
    return false;
  }
  if (!StillTheFile(status, file, problem)) return false;
#if defined(_WIN32)
  (void)before;  // no file is written in place
  if ((status.st_mode & _S_IWRITE) == 0) {
    *problem = "it is read-only";
    return false;
  }
  return ReplaceByRename(target, file, status, after, problem);
#else
  // Root may write any file, but one whose permissions let nobody write it
  // was made read-only on purpose, and an editor leaves it so.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    *problem = "it is read-only";
    return false;
  }
  // The rename would replace a file that its user may not write, so long as
  // the directory is writable.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    *problem = strerror(errno);
    return false;
  }
  if (status.st_nlink > 1) return WriteInPlace(target, file, before, after, problem);
  if (ReplaceByRename(target, file, status, after, problem)) return true;
  if (!problem->empty()) return false;
  return WriteInPlace(target, file, before, after, problem);
#endif
}

}  // namespace fyl_fmt
