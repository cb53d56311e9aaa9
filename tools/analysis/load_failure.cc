/*
 * Turns the events of one load into a single reason for its failure. The callbacks set reason_
 * only while it is empty, so the first cause stands; FileFailed adds the detail that WhyUnreadable
 * draws from stat and the saved errno. ReportFailedLoad prints the result, and names the table
 * store when reason_ stayed empty.
 */
#include "analysis/load_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "reader/file_read.h"

namespace fyl_tool {

std::string LimitText() {
  const unsigned long long limit = fyl::FileSizeLimit();
  const unsigned long long kMiB = 1ull << 20, kGiB = 1ull << 30;
  // The larger unit goes first, as a multiple of 1 GiB is also one of 1 MiB: 4 GiB would read
  // "4096 MiB", while 1.5 GiB rightly falls through to "1536 MiB".
  if (limit % kGiB == 0) return std::to_string(limit / kGiB) + " GiB";
  if (limit % kMiB == 0) return std::to_string(limit / kMiB) + " MiB";
  return std::to_string(limit) + " bytes";
}

std::string WhyUnreadable(const std::string& path, int readError) {
  // stat names the file without opening it: a FIFO would wait for a writer.
#if defined(_WIN32)
  struct _stat64 status;
  const int got = _stat64(path.c_str(), &status);
#else
  struct stat status;
  const int got = stat(path.c_str(), &status);
#endif
  if (got != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  const bool regular = S_ISREG(status.st_mode);
  const std::string tooLarge =
      "it is larger than " + LimitText() + ", the most a load reads";
  if (regular && static_cast<unsigned long long>(status.st_size) > fyl::FileSizeLimit()) {
    return tooLarge;
  }
  if (readError == ENOMEM) return "there is too little memory to read it";
  if (readError != 0) return std::strerror(readError);
  // A pipe or a device whose read failed and left no error has reached the
  // limit: every other failure of a read sets errno.
  return regular ? "" : tooLarge;
}

void LoadFailure::FileFailed(const char* path, int nested) {
  // Copied before anything else, because building the strings and the stat in WhyUnreadable may
  // overwrite errno.
  const int readError = errno;
  if (!reason_.empty()) return;
  reason_ = nested ? std::string("included file '") + path +
                         "' is found but cannot be read to its end"
                   : std::string("the file cannot be read");
  std::string why = WhyUnreadable(path, readError);
  if (!why.empty()) reason_ += ": " + why;
}

void LoadFailure::FileOpened(const char*, int nested) {
  if (!nested) inTopFile_ = true;
  // The top file adds 0, so depth_ stays 0 until an included file opens; FileClosed takes the same
  // amount off again.
  depth_ += nested;
}

void LoadFailure::FileClosed(const char*, int nested, int) {
  depth_ -= nested;
}

void LoadFailure::NoBindingsHeader(int) {
  // An included file without the header is no reason, hence the depth test.
  if (depth_ == 0 && inTopFile_ && reason_.empty()) {
    reason_ = "the file has no '[BINDINGS]' line";
  }
}

void LoadFailure::FileChanged() {
  if (!reason_.empty()) return;
  reason_ = depth_ > 0 ? "an included file changed while it was read"
                       : "the file changed while it was read";
}

void ReportFailedLoad(const std::string& path, const LoadFailure& failure) {
  const std::string& reason =
      failure.reason().empty() ? std::string("the table store failed") : failure.reason();
  std::fprintf(stderr, "fyl: %s: the load failed: %s\n", path.c_str(), reason.c_str());
}

}  // namespace fyl_tool
