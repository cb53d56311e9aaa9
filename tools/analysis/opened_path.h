// What the tool says of a path agrees with what the load did with it. The
// library opens a path once, on Windows in its ANSI reading and, when that
// names nothing, in its UTF-8 one (src/reader/file_open.h); whatever the
// tool opens, compares or tests by a path the reader handed it goes the same
// way, and `fyl check` notes an include path that only some systems read
// alike.

#ifndef FYL_TOOLS_ANALYSIS_OPENED_PATH_H_
#define FYL_TOOLS_ANALYSIS_OPENED_PATH_H_

#include <cstddef>
#include <filesystem>
#include <string>

namespace fyl_tool {

// The file-system path of the file that a load opens for `path`: `path`
// itself on POSIX systems; on Windows its ANSI reading, unless no file has
// that name and the library would try the UTF-8 reading, which it then is.
std::filesystem::path AsOpened(const std::string& path);

// Whether a byte of `path` is not ASCII.
bool HoldsNonAscii(const std::string& path);

// The offset of the first byte of `text` that belongs to no valid UTF-8
// sequence, or std::string::npos when it is all valid UTF-8.
size_t FirstNonUtf8(const std::string& text);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_OPENED_PATH_H_
