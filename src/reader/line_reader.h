// Reading a definition file in lines.
//
// A file is opened once and read whole into memory before anything else
// happens, so a file that cannot be read leaves the table as it was. Lines are
// then handed out as views into that buffer, under the rules of the format:
//   - a line ends after its line feed; a carriage return right before the
//     line feed belongs to the line end, on every platform;
//   - a line holds at most kMaxLineLength characters, its newline counted; a
//     longer line is cut there and the rest of it, newline included, dropped;
//   - a zero byte ends the text of its line: the rest is not seen;
//   - the last line may lack its newline.

#ifndef FYL_READER_LINE_READER_H_
#define FYL_READER_LINE_READER_H_

#include <stddef.h>

namespace fyl {

enum { kLineBufferSize = 2048, kMaxLineLength = kLineBufferSize - 1 };

// No file is read past this size: a larger one fails, so that an endless
// input (a device such as /dev/zero, a pipe that never ends) ends the read
// in bounded time and memory.
const unsigned long long kFileSizeLimit = 4ull << 30;  // 4 GiB

// The contents of one file, owned by whoever called ReadWholeFile.
struct FileText {
  char* data;
  size_t size;
  bool hasZeroByte;  // lets the line reader skip the search for one
};

enum FileReadResult {
  kFileRead,        // `out` owns the whole file
  kFileNotFound,    // it does not open as a file to read: missing, not
                    // permitted, or a directory
  kFileReadFailed,  // it opened, but could not be read to its end: a read
                    // error, no memory, or longer than kFileSizeLimit
};

// Opens the file at `path` once, as it is given and in binary mode, and
// reads what was opened. Unless the result is kFileRead, `out` owns nothing.
FileReadResult ReadWholeFile(const char* path, FileText* out);
void FreeFileText(FileText* text);

// Tests may lower the size limit, to reach it without gigabytes, and replace
// the allocator of the file's buffer (called as realloc is), to make it fail.
// 0 and null restore kFileSizeLimit and realloc.
typedef void* (*FileAllocator)(void* block, size_t size);
void SetFileSizeLimitForTesting(unsigned long long limit);
void SetFileAllocatorForTesting(FileAllocator allocator);

// A byte-order mark at the start of a file. The format does not recognise
// one: its bytes belong to the text of the first line. For diagnostics.
enum ByteOrderMark {
  kNoByteOrderMark,
  kUtf8Mark,
  kUtf16LittleEndianMark,
  kUtf16BigEndianMark
};
ByteOrderMark FindByteOrderMark(const FileText& file);

// One line as the passes see it: `length` characters at `text`, not counting
// the newline; `newline` tells whether the line ended in one (it does not when
// the line was cut, hid it behind a zero byte, or is the file's last).
struct Line {
  const char* text;
  size_t length;
  bool newline;
  int number;  // 1-based line number in the file, for diagnostics; at most INT_MAX

  // The length the line has with its newline, as a line buffer would hold it.
  size_t FullLength() const { return length + (newline ? 1 : 0); }
};

class LineReader {
 public:
  explicit LineReader(const FileText& file)
      : data_(file.data),
        end_(file.data + file.size),
        pos_(file.data),
        hasZeroByte_(file.hasZeroByte),
        number_(0) {}

  // Hands out the next line; false at the end of the file.
  bool Next(Line* line);
  void Rewind() {
    pos_ = data_;
    number_ = 0;
  }

  // How many lines Next has handed out since the start or the last rewind.
  int LinesRead() const { return number_; }

  // Moves to the next line, this one included, that starts with `c`, or to
  // the end of the file: for a pass that does nothing with any other line.
  // The lines passed over are not counted in LinesRead or Line::number.
  void SkipToLineStartingWith(char c);

  // For diagnostics, right after Next handed out `line`: when the line was
  // cut at kMaxLineLength, the number of characters it held before its line
  // end in the file; 0 when it was not cut.
  size_t CutLength(const Line& line) const;

 private:
  const char* data_;
  const char* end_;
  const char* pos_;
  bool hasZeroByte_;
  int number_;
};

}  // namespace fyl

#endif  // FYL_READER_LINE_READER_H_
