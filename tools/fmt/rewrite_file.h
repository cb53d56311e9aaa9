// Replacing a file by new contents so that a crash, a full disk or a kill
// leaves the old file or the new one, never a part of either.

#ifndef FYL_TOOLS_FMT_REWRITE_FILE_H_
#define FYL_TOOLS_FMT_REWRITE_FILE_H_

#include <string>

namespace fyl_fmt {

// Writes `text` to a new file beside `path` (beside its target, when `path`
// is a symbolic link), with the old file's permissions, flushes it to disk
// and renames it over the old one. False with `problem` set when any step
// fails; the new file is removed then and the old one is untouched.
bool RewriteFile(const std::string& path, const std::string& text, std::string* problem);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_REWRITE_FILE_H_
