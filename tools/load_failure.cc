#include "load_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "loaded_table.h"
#include "reader/file_open.h"
#include "reader/read_observer.h"

namespace fyl_tool {
namespace {

// Remembers the first thing that makes the host's file fail.
class FailureListener : public fyl::ReadObserver {
 public:
  void FileFailed(const char* path, int nested) override {
    if (!reason.empty()) return;
    reason = nested ? std::string("included file '") + path +
                          "' is found but cannot be read to its end"
                    : std::string("the file cannot be read");
    std::string why = WhyUnreadable(path);
    if (!why.empty()) reason += ": " + why;
  }
  void FileOpened(const char*, int nested) override {
    if (!nested) inTopFile_ = true;
    depth_ += nested;
  }
  void FileClosed(const char*, int nested, int) override { depth_ -= nested; }
  void NoBindingsHeader(int) override {
    if (depth_ == 0 && inTopFile_ && reason.empty())
      reason = "the file has no '[BINDINGS]' line";
  }

  std::string reason;

 private:
  bool inTopFile_ = false;
  int depth_ = 0;
};

}  // namespace

std::string WhyUnreadable(const std::string& path) {
  errno = 0;
  std::FILE* file = fyl::OpenFileToRead(path.c_str());  // as the load opens it
  if (file == nullptr) return errno != 0 ? std::strerror(errno) : "it cannot be opened";
  // A directory opens on POSIX systems; reading it tells.
  char byte;
  errno = 0;
  std::fread(&byte, 1, 1, file);
  std::string why;
  if (std::ferror(file)) why = errno != 0 ? std::strerror(errno) : "it cannot be read";
  std::fclose(file);
  return why;
}

std::string WhyLoadFailed(const std::string& filter, const std::string& path) {
  FailureListener listener;
  LoadedTable table;
  if (table.Load(filter.c_str(), path.c_str(), &listener) == 1) {
    return "it failed once, but loads now";
  }
  return listener.reason.empty() ? "the table store failed" : listener.reason;
}

void ReportFailedLoad(const std::string& filter, const std::string& path) {
  std::fprintf(stderr, "fyl: %s: the load failed: %s\n", path.c_str(),
               WhyLoadFailed(filter, path).c_str());
}

}  // namespace fyl_tool
