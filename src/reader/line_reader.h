// Reading a definition file in lines.
//
// Lines are handed out as views into the file's text: held whole in memory
// (FileText), or read in blocks into a ReadBuffer, under the same rules of
// the format:
//   - a line ends after its line feed; a carriage return right before the
//     line feed belongs to the line end, on every platform;
//   - a line holds at most kMaxLineLength characters, its newline counted; a
//     longer line is cut there and the rest of it, newline included, dropped;
//   - a zero byte ends the text of its line: the rest is not seen;
//   - the last line may lack its newline.

#ifndef FYL_READER_LINE_READER_H_
#define FYL_READER_LINE_READER_H_

#include <stddef.h>
#include <stdio.h>

#include "reader/file_read.h"
#include "reader/read_digest.h"

namespace fyl {

enum { kLineBufferSize = 2048, kMaxLineLength = kLineBufferSize - 1 };
static_assert((int)kReadCarrySize >= (int)kLineBufferSize,
              "a carried line decides its cut");

// One line as the passes see it: `length` characters at `text`, not counting
// the newline; `newline` tells whether the line ended in one (it does not when
// the line was cut, hid it behind a zero byte, or is the file's last).
// Who is shown a file's bytes as they are read from it: a tool that keeps
// its own copy of what a load read. The library's own loads have none.
struct ByteTap {
  void (*bytes)(void* context, const char* data, size_t size);
  void* context;
};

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
  // A reader with nothing to read, until one of the Read calls.
  LineReader();
  // The lines of `file`, held in memory by the caller.
  explicit LineReader(const FileText& file);

  void Read(const FileText& file);
  // The lines of `file`, open and at its start, read in blocks into
  // `buffer` (reserved for them): at most FileSizeLimit() bytes from the
  // start or a Seek, after which the read fails.
  void Read(FILE* file, ReadBuffer* buffer);

  // Hands out the next line; false at the end of the file, and when reading
  // it failed (see Failed). The line's text stays valid until the next call
  // that moves the reader.
  bool Next(Line* line);
  // Back to the start of the file, for another pass over it.
  void Rewind();
  // To `offset`, the start of a line that Offset told; keeps the count of
  // lines read.
  void Seek(unsigned long long offset);
  // The file offset of the line that Next hands out next.
  unsigned long long Offset() const {
    return endOffset_ - (unsigned long long)(end_ - pos_);
  }

  // How many lines Next has handed out since the start or the last rewind.
  int LinesRead() const { return number_; }

  // Moves to the next line, this one included, that starts with `c`, or to
  // the end of the file: for a pass that does nothing with any other line.
  // The lines passed over are not counted in LinesRead or Line::number.
  void SkipToLineStartingWith(char c);
  // Reads on to the end of the file without looking at what it reads.
  void SkipToEnd();
  // At the start of the file: up to `n` of its first bytes into `out`;
  // returns how many it has.
  size_t PeekStart(char* out, size_t n);

  // From now on sums every byte read from the file at an offset in [from,
  // to) into Digest(); a Seek starts the sums afresh. Nothing is summed of a
  // text held in memory, which is read only once.
  void DigestRange(unsigned long long from, unsigned long long to) {
    digest_.Clear();
    digestFrom_ = from;
    digestTo_ = to;
  }
  const ReadDigest& Digest() const { return digest_; }
  // Where `line`, which Next just handed out, starts in the file.
  unsigned long long OffsetOf(const Line& line) const;

  // Shows every byte read from the file from now on to `tap` (null: to
  // nobody), in the order of the file.
  void Tap(const ByteTap* tap) { tap_ = tap; }

  // Whether a read from the file failed since the start: a read error, or
  // more than FileSizeLimit() bytes in one pass. Lines end there.
  bool Failed() const { return failed_; }

  // For diagnostics, right after Next handed out `line`: when the line was
  // cut at kMaxLineLength, the number of characters it held before its line
  // end in the file; 0 when it was not cut.
  size_t CutLength(const Line& /*line*/) const { return cutLength_; }

  // How far past the text of the line last handed out memory may be read
  // (what stands there is no part of the line).
  const char* ReadableEnd() const { return readableEnd_; }

 private:
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Block reading: carries [keep, end_) to the buffer's start and reads the
  // next block behind it; the window is then [buffer start, end_) and pos_
  // at its start. False when nothing more came: the end of the file, or a
  // failed read.
  bool Refill(const char* keep);
  // After a read into memory, which ended at end_.
  void EndRead();
  // Reads up to `room` bytes at `at`; how many came.
  size_t ReadInto(char* at, size_t room);
  // The rest of a line cut at kMaxLineLength whose end is not in the
  // window: its text moves to the buffer's start, and the reader to the line
  // after it. Returns the line's text and sets cutLength_.
  const char* DropRestOfLine(const char* start);
  // Whether what is in memory now holds a zero byte: looked for when a line
  // is handed out, so that what a pass only skips is never searched.
  void FindZeroBytes();

  char* buffer_;     // the text in memory, or the read buffer's start
  const char* pos_;  // the start of the next line
  const char* end_;  // the end of what is in memory
  const char* readableEnd_;
  FILE* file_;         // null when the text is in memory
  ReadBuffer* reads_;  // the buffer that file_ is read into
  const ByteTap* tap_;
  ReadDigest digest_;
  unsigned long long digestFrom_, digestTo_;
  // Where the line that DropRestOfLine moved to the buffer's start stood in
  // the file, until the next refill; kNotMoved when none is there.
  unsigned long long movedLineOffset_;
  unsigned long long endOffset_;  // the file offset of end_
  unsigned long long passBytes_;  // read since the start or the last Seek
  bool atEnd_;                    // nothing more to read than what is in memory
  bool failed_;
  bool hasZeroByte_;  // what is in memory holds a zero byte, once
  bool zerosKnown_;   // it has been looked for since the last read
  size_t cutLength_;
  int number_;
};

}  // namespace fyl

#endif  // FYL_READER_LINE_READER_H_
