// One definition file open for the passes of a read.
//
// Opening reads the file to its end once, before any pass acts on it: a file
// that cannot be read to its end (a read error, no memory, past the size
// limit) fails there and then, before the load has written anything for it.
// That first read also notes what the header pass needs: where the bindings
// header stands and how many include lines come before it. The passes then
// read the file again, each from where it starts, through the same open
// file: in blocks into a ReadBuffer when the file tells its size, from
// memory when it was read whole (a pipe, a device: it cannot be read
// again). Should another program change the file while it is loaded, the
// passes read it as it then is; should a later read fail, the load fails.

#ifndef FYL_READER_INPUT_FILE_H_
#define FYL_READER_INPUT_FILE_H_

#include <stdio.h>

#include "reader/file_read.h"
#include "reader/line_reader.h"

namespace fyl {

// What the first read of a file found.
struct FileSurvey {
  bool hasBindingsHeader;
  unsigned long long bindingsHeaderOffset;  // where it starts, when there is one
  long includeLines;  // include lines before it (or in the whole file)
  char head[3];       // the first bytes of the file, for a byte-order mark
  size_t headSize;
};

class InputFile {
 public:
  InputFile();
  ~InputFile();  // closes the file

  // Opens `path` as it is given and reads it to its end, in blocks into
  // `buffer` or whole, showing what that first read reads to `tap` (null:
  // nobody). kFileNotFound and kFileReadFailed as ReadWholeFile tells them;
  // unless the result is kFileRead, nothing stays open.
  FileReadResult Open(const char* path, ReadBuffer* buffer, const ByteTap* tap);

  LineReader* lines() { return &lines_; }
  const FileSurvey& survey() const { return survey_; }
  // The first bytes of the file, as a text of their own.
  FileText Head() const;

 private:
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  void Close();
  // The first read: to the end, noting what FileSurvey holds.
  void Survey();

  FILE* file_;      // while the file is read in blocks
  FileText whole_;  // when it was read whole
  LineReader lines_;
  FileSurvey survey_;
};

}  // namespace fyl

#endif  // FYL_READER_INPUT_FILE_H_
