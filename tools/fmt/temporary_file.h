// The new file a rewrite writes beside the one it replaces, and its removal
// when the process is told to stop while the file stands half made.

#ifndef FYL_TOOLS_FMT_TEMPORARY_FILE_H_
#define FYL_TOOLS_FMT_TEMPORARY_FILE_H_

#include <filesystem>
#include <string>

namespace fyl_fmt {

// While one lives and is armed, SIGINT, SIGTERM and SIGHUP (and SIGXFSZ,
// which a file size limit sends) remove the file it is armed with before
// the signal takes its course as it would have: the process dies of it, or
// runs the handler that was there before. One lives at a time; a signal the
// process ignored stays ignored. Nothing on Windows.
class RemovedOnSignal {
 public:
  RemovedOnSignal();
  // Armed with `path` from the start.
  explicit RemovedOnSignal(const std::filesystem::path& path);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  void Arm(const std::filesystem::path& path);
  void Disarm();
};

// A new file beside `target` that only its owner may read (it may hold the
// text of a file others may not read), named ".NAME.fmt-N" under a name no
// file has, with NAME cut where the whole would pass the longest name the
// folder takes (on Windows counted in UTF-16 units, as the name is made
// through the wide API: whatever characters `target` holds). Its
// descriptor, with its path in `name`, or -1 with `problem` set. `removed`
// is armed with it before any of those signals can arrive, so that none
// leaves it.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path* name,
                 std::string* problem, RemovedOnSignal* removed);

// Flushes the folder that holds `path`, so that a rename in it survives a
// crash. False with errno set when the folder cannot be flushed (a file
// system that cannot flush a folder counts as flushed).
bool FlushFolderOf(const std::filesystem::path& path);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_TEMPORARY_FILE_H_
