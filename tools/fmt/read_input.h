// Reading a file that `fyl fmt` formats, bounded as the library's own reads
// are: no file, standard input included, is read past fyl::FileSizeLimit()
// (src/reader/file_read.h: 4 GiB, unless tests lowered it), so that an
// endless input such as /dev/zero or a pipe that never ends fails in bounded
// time and memory.

#ifndef FYL_TOOLS_FMT_READ_INPUT_H_
#define FYL_TOOLS_FMT_READ_INPUT_H_

#include <filesystem>
#include <string>

namespace fyl_fmt {

// Reads the file at `path` ("-": standard input, in binary mode) whole into
// `text`: the file a load opens for `path` (analysis/opened_path.h). False,
// with `text` empty and `problem` saying why for a person, when it does not
// open, is a directory, holds more than the limit (a file that reports a
// larger size fails before any of it is read), cannot be read to its end, or
// there is no memory for it. Never throws.
bool ReadInput(const std::string& path, std::string* text, std::string* problem);

// ReadInput for the file at the file-system path `file` (on Windows opened
// through the wide API), which is never standard input.
bool ReadInputFile(const std::filesystem::path& file, std::string* text,
                   std::string* problem);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_READ_INPUT_H_
