// Replacing the text of a file that `fyl fmt --write` formatted, keeping what
// the file is: its names, owner, group, permissions, access control list and
// extended attributes.

#ifndef FYL_TOOLS_FMT_REWRITE_FILE_H_
#define FYL_TOOLS_FMT_REWRITE_FILE_H_

#include <filesystem>
#include <string>

namespace fyl_fmt {

// Replaces the text of the file at `path` (of its target, when `path` is a
// symbolic link, which stays a link), read as `before`, by `after`.
//
// Refused, with nothing written, when the file is not a regular file, when
// its permissions let nobody write it (read-only, as an editor sees it; so
// for root too) or when the effective user may not write it.
//
// Usually the new text goes to a new file beside it, which takes the file's
// owner, group, access control list, extended attributes and permissions
// (in that order: a change of owner clears set-ID bits), is flushed to disk
// and renamed over it, and the folder is flushed: a crash, a full disk or a
// kill leaves the old file or the new one, never a part of either, and
// SIGINT, SIGTERM or SIGHUP meanwhile remove the new file. A file with
// several names (hard links) that a rename would split, or whose owner,
// group, list or attributes the new file cannot take (it belongs to another
// user, and this one is not root; a file system without them), is written
// in place instead, as gofmt does and vim does then: its old text is first copied to a
// new file beside it and flushed, then the file is overwritten, cut to the new length and
// flushed, then the copy is removed; a failure on the way leaves the copy and `problem`
// names it. On Windows every file goes through a rename, and every step
// names the files through the wide API, so that a name that has no form in
// the ANSI code page is rewritten as well.
//
// False with `problem` set for a person when it is refused or any step
// fails; the new file is removed then and the old one is untouched (but for
// an in-place write that failed after it began, as said).
bool RewriteFile(const std::string& path, const std::string& before,
                 const std::string& after, std::string* problem);

// The file that a rewrite is to replace: `path` with its symbolic links
// followed, and which file that is.
struct RewriteTarget {
  std::filesystem::path path;
  unsigned long long device = 0, inode = 0;
};

// Finds the file at `path` that --write would rewrite, before anything is
// read from it: the file a load opens for `path` (analysis/opened_path.h:
// on Windows its ANSI reading, or its UTF-8 one when that names no file),
// so that what is rewritten is what was read. False, with `problem` saying what stands
// there instead ("it is a FIFO", "it is a character device", "it is a directory", "it is
// a socket"), when that is no regular file. Reading such a path would empty a FIFO or
// wait for its writer, and replacing it would put a regular file in place of a device
// node.
bool FindRewriteTarget(const std::string& path, RewriteTarget* target,
                       std::string* problem);

// RewriteFile for the file that FindRewriteTarget found: refused as well
// when `path` no longer names that very file (same device and inode) when
// the rewrite begins, and again right before the new text replaces it.
bool RewriteFile(const RewriteTarget& target, const std::string& before,
                 const std::string& after, std::string* problem);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_REWRITE_FILE_H_
