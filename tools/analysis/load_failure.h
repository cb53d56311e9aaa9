// Why a load failed, in words, told by the load itself: the tool never opens
// a file again to find out, since a pipe would give nothing the second time
// (or wait for a writer that is gone), and a second read may meet another
// file.

#ifndef FYL_TOOLS_ANALYSIS_LOAD_FAILURE_H_
#define FYL_TOOLS_ANALYSIS_LOAD_FAILURE_H_

#include <string>

#include "reader/read_observer.h"

namespace fyl_tool {

// The size past which no file is read, in words: "4 GiB".
std::string LimitText();

// Why the file at `path`, which a load could not read, is unreadable, from
// what the system tells of it without opening it ("No such file or
// directory", "Is a directory", "it is larger than 4 GiB, the most a load
// reads") and from `readError`, the errno that the failed read left (0 for
// none); "" when neither tells.
std::string WhyUnreadable(const std::string& path, int readError);

// Listens to a load for the first thing that makes the host's file fail:
// "the file cannot be read: No such file or directory", "included file 'x'
// is found but cannot be read to its end: Input/output error", "the file has
// no '[BINDINGS]' line"; "" when none of these (the table store failed).
class LoadFailure : public fyl::ReadObserver {
 public:
  const std::string& reason() const { return reason_; }

  void FileOpened(const char* path, int nested) override;
  void FileFailed(const char* path, int nested) override;
  void FileClosed(const char* path, int nested, int result) override;
  void NoBindingsHeader(int lineCount) override;
  void FileChanged() override;

 private:
  std::string reason_;
  bool inTopFile_ = false;
  int depth_ = 0;
};

// Prints "fyl: PATH: the load failed: REASON" on stderr.
void ReportFailedLoad(const std::string& path, const LoadFailure& failure);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_LOAD_FAILURE_H_
