/*
 * Reads one whole file, or standard input, into a string under a size limit. Both public functions
 * empty the text, get a stream and hand it to ReadAndClose, which turns a failed allocation into
 * an ordinary failure and drops partial text. Below it, ReadToEnd checks the reported status first
 * and then counts the bytes that really arrive, so a missing or outdated size cannot carry a read
 * past the limit.
 */
#include "fmt/read_input.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <new>

#include "analysis/opened_path.h"
#include "reader/file_read.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace fyl_fmt {
namespace {

// 64-bit sizes everywhere: Windows' plain stat has a 32-bit st_size.
#if defined(_WIN32)
typedef struct _stat64 FileStatus;
int StatusOf(FILE* file, FileStatus* status) {
  return _fstat64(_fileno(file), status);
}
int StatusOf(const std::filesystem::path& path, FileStatus* status) {
  return _wstat64(path.c_str(), status);
}
FILE* OpenToRead(const std::filesystem::path& path) {
  return _wfopen(path.c_str(), L"rb");
}
#else
typedef struct stat FileStatus;
int StatusOf(FILE* file, FileStatus* status) {
  return fstat(fileno(file), status);
}
int StatusOf(const std::filesystem::path& path, FileStatus* status) {
  return stat(path.c_str(), status);
}
FILE* OpenToRead(const std::filesystem::path& path) {
  return fopen(path.c_str(), "rb");
}
#endif

bool IsDirectory(const FileStatus& status) {
  return (status.st_mode & S_IFMT) == S_IFDIR;
}

// Uses a larger unit only when it divides exactly, so the text is never rounded: 4294967296 gives
// "4 GiB", 1572864 (1.5 MiB) gives "1572864 bytes".
std::string SizeText(unsigned long long bytes) {
  if (bytes != 0 && bytes % (1ull << 30) == 0)
    return std::to_string(bytes >> 30) + " GiB";
  if (bytes != 0 && bytes % (1ull << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string TooLarge(size_t limit) {
  return "it holds more than " + SizeText(limit) + ", the most that fyl reads of a file";
}

// May throw std::bad_alloc.
bool ReadToEnd(FILE* file, std::string* text, std::string* problem) {
  const size_t limit = fyl::FileSizeLimit();
  FileStatus status;
  if (StatusOf(file, &status) == 0) {
    // A directory opens on POSIX systems, and fails at its first read.
    if (IsDirectory(status)) {
      *problem = "it is a directory";
      return false;
    }
    // The size is only a hint: a pipe has none and a file may grow, so the loop below checks
    // again.
    if ((status.st_mode & S_IFMT) == S_IFREG && status.st_size > 0) {
      if ((unsigned long long)status.st_size > limit) {
        *problem = TooLarge(limit);
        return false;
      }
      text->reserve((size_t)status.st_size);
    }
  }
  char block[1 << 16];
  size_t got;
  do {
    // Cleared each time, so that the message after the loop cannot name an error from an earlier
    // call.
    errno = 0;
    got = fread(block, 1, sizeof block, file);
    // Subtracting cannot wrap, as the text never exceeds the limit here. With a limit of 10 and 8
    // bytes held, 2 more pass and 3 fail.
    if (got > limit - text->size()) {
      *problem = TooLarge(limit);
      return false;
    }
    // Grown as append would, but never past the limit.
    if (text->size() + got > text->capacity()) {
      // Doubling keeps copies few; a capacity of 65536 under a limit of 100000 grows to 100000,
      // not 131072.
      text->reserve(std::min(limit, std::max(2 * text->capacity(), text->size() + got)));
    }
    text->append(block, got);
  } while (got == sizeof block);
  // A short block means either the end or an error; only ferror tells them apart.
  if (ferror(file)) {
    *problem = errno != 0 ? strerror(errno) : "it cannot be read to its end";
    return false;
  }
  return true;
}

// Reads `file` (stdin or one it opened) whole and closes it, as ReadInput.
bool ReadAndClose(FILE* file, std::string* text, std::string* problem) {
  bool read = false;
  try {
    read = ReadToEnd(file, text, problem);
  } catch (const std::bad_alloc&) {
    // The swap releases the memory, which clear() need not do.
    std::string().swap(*text);
    *problem = "there is no memory for it";
  }
  if (file != stdin) fclose(file);
  if (!read) std::string().swap(*text);
  return read;
}

}  // namespace

bool ReadInput(const std::string& path, std::string* text, std::string* problem) {
  if (path != "-") return ReadInputFile(fyl_tool::AsOpened(path), text, problem);
  text->clear();
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return ReadAndClose(stdin, text, problem);
}

bool ReadInputFile(const std::filesystem::path& path, std::string* text,
                   std::string* problem) {
  text->clear();
  errno = 0;
  FILE* file = OpenToRead(path);
  if (file == nullptr) {
    // Saved first, because StatusOf may overwrite errno.
    const int error = errno;
    FileStatus status;
    // Windows opens no directory.
    if (StatusOf(path, &status) == 0 && IsDirectory(status)) {
      *problem = "it is a directory";
    } else {
      *problem = error != 0 ? strerror(error) : "it cannot be opened";
    }
    return false;
  }
  return ReadAndClose(file, text, problem);
}

}  // namespace fyl_fmt
