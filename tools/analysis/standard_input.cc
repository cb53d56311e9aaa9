#include "analysis/standard_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/load_failure.h"

#if defined(_WIN32)
#include <io.h>
#define close _close
#define dup _dup
#define fdopen _fdopen
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace fyl_tool {

bool StandardInput::Read(std::string* problem) {
  const std::string tooLarge =
      "it is larger than " + LimitText() + ", the most a load reads";
  const int fd = fileno(stdin);
  // A file that tells its size is refused before a byte is read, as the
  // library refuses it.
#if defined(_WIN32)
  struct _stat64 status;
  const bool stated = _fstat64(fd, &status) == 0;
#else
  struct stat status;
  const bool stated = fstat(fd, &status) == 0;
#endif
  long long reported = -1;
  if (stated && S_ISREG(status.st_mode)) {
    reported = static_cast<long long>(status.st_size);
    if (static_cast<unsigned long long>(reported) > fyl::FileSizeLimit()) {
      *problem = tooLarge;
      return false;
    }
  }
  // The reader closes what it reads: a copy of the descriptor, so that
  // standard input itself stays open.
  const int copy = dup(fd);
  std::FILE* in = copy >= 0 ? fdopen(copy, "rb") : nullptr;
  if (in == nullptr) {
    *problem = std::strerror(errno);
    if (copy >= 0) close(copy);
    return false;
  }
  errno = 0;
  if (fyl::ReadOpenedFile(in, reported, &text_) == fyl::kFileRead) return true;
  *problem = errno == ENOMEM ? "there is too little memory to read it"
             : errno != 0    ? std::strerror(errno)
                             : tooLarge;
  return false;
}

}  // namespace fyl_tool
