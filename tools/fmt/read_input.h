// Reading a file that `fyl fmt` formats, bounded as the library's own reads
// are: no file, standard input included, is read past fyl::FileSizeLimit()
// (src/reader/file_read.h: 4 GiB, unless tests lowered it), so that an
// endless input such as /dev/zero or a pipe that never ends fails in bounded
// time and memory.

#ifndef FYL_TOOLS_FMT_READ_INPUT_H_
#define FYL_TOOLS_FMT_READ_INPUT_H_

#include <string>

namespace fyl_fmt {

// Reads the file at `path` ("-": standard input, in binary mode) whole into
// `text`. False, with `text` empty and `problem` saying why for a person,
// when it does not open, is a directory, holds more than the limit (a file
// that reports a larger size fails before any of it is read), cannot be read
// to its end, or there is no memory for it. Never throws.
bool ReadInput(const std::string& path, std::string* text, std::string* problem);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_READ_INPUT_H_
