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
// again). Should a later read fail, the load fails; so it does should
// another program change the file while it is loaded: the passes check that
// they read the bytes the first read found (read_digest.h), that the
// definitions pass meets the bindings header where the first read found it,
// and that the file's size and modification time stay as they were.

#ifndef FYL_READER_INPUT_FILE_H_
#define FYL_READER_INPUT_FILE_H_

#include <stdio.h>

#include "reader/file_read.h"
#include "reader/include_opener.h"
#include "reader/line_reader.h"

namespace fyl {

// Where a definitions pass that ended without meeting the bindings header
// met it.
const unsigned long long kNoHeaderMet = ~0ull;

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
  // Reads `text`, which the caller holds, as a file with its bytes: from
  // memory, where it stays. kFileReadFailed past the size limit.
  FileReadResult OpenHeld(const HeldText& text, const ByteTap* tap);

  LineReader* lines() { return &lines_; }

  // Between the bindings pass, which read the file from the bindings header
  // to its end, and the definitions pass: keeps what the bindings pass read
  // and rewinds the file.
  void StartDefinitionsPass();
  // After the definitions pass, which met the bindings header at the offset
  // `headerAt` (kNoHeaderMet when it met none): whether the two passes read
  // the very bytes that the first read found, the header at the same place.
  bool PassesReadFirstVersion(unsigned long long headerAt);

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
  FileText whole_;  // when it was read whole, or is held by the caller
  bool held_;       // whole_ is the caller's
  LineReader lines_;
  FileSurvey survey_;
  ReadDigest firstRead_;     // all of the file, as the first read found it
  ReadDigest bindingsPass_;  // from the bindings header to the end
  FileStamp stamp_;          // as the file was opened
  bool stamped_;             // the platform told the stamp
};

}  // namespace fyl

#endif  // FYL_READER_INPUT_FILE_H_
