#include "fmt/rewrite_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fyl_fmt {

namespace fs = std::filesystem;

bool RewriteFile(const std::string& path, const std::string& text, std::string* problem) {
  std::error_code error;
  fs::path target = path;
  if (fs::is_symlink(target, error)) target = fs::canonical(target, error);
  if (error) {
    *problem = error.message();
    return false;
  }
  struct stat status;
  if (stat(target.string().c_str(), &status) != 0) {
    *problem = strerror(errno);
    return false;
  }
  static std::mt19937_64 random(std::random_device{}());
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    fs::path candidate = target;
    candidate.replace_filename("." + target.filename().string() + ".fmt-" +
                               std::to_string(random() % 1000000000));
    temporary = candidate.string();
#if defined(_WIN32)
    fd = _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
               _S_IREAD | _S_IWRITE);
#else
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
#endif
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *problem = "cannot create a file beside it: " + std::string(strerror(errno));
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
#if defined(_WIN32)
    int wrote = _write(fd, text.data() + done,
                       (unsigned)std::min<size_t>(text.size() - done, 1u << 30));
#else
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
#endif
    ok = wrote > 0;
    if (ok) done += (size_t)wrote;
  }
#if defined(_WIN32)
  ok = ok && _commit(fd) == 0;
  ok = _close(fd) == 0 && ok;
  ok = ok && _chmod(temporary.c_str(), status.st_mode & (_S_IREAD | _S_IWRITE)) == 0;
  ok = ok && MoveFileExA(temporary.c_str(), target.string().c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  ok = ok && fchmod(fd, status.st_mode & 07777) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.string().c_str()) == 0;
#endif
  if (!ok) {
    *problem = strerror(errno);
    remove(temporary.c_str());
  }
  return ok;
}

}  // namespace fyl_fmt
