// Getting a file's bytes: opening it, reading it whole into fresh memory, and
// the buffer that a load reads files into block by block.
//
// Every file is opened once, as its path is given (on Windows in its ANSI
// reading, else in its UTF-8 one: file_open.h) and in binary mode; what
// opened is what is read. A file that tells its size (a regular file) is read
// in blocks into a ReadBuffer that the library object keeps from load to
// load; one that tells none (a pipe, a device) is read whole (ReadWholeFile),
// since it cannot be read again. Either way no file is read past
// kFileSizeLimit.

#ifndef FYL_READER_FILE_READ_H_
#define FYL_READER_FILE_READ_H_

#include <stddef.h>
#include <stdio.h>

namespace fyl {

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

// The limit as the tests may have lowered it, in what a size_t holds.
size_t FileSizeLimit();

// Opens `path` for reading, unbuffered, and tells the size it reports, or -1
// when it tells none (a pipe, a device). kFileNotFound for what does not
// open as a file to read (a directory opens on POSIX systems and fails at
// its first read, which is tried here); kFileReadFailed for a read error on
// that first byte or a reported size past the limit. Unless the result is
// kFileRead, nothing stays open.
FileReadResult OpenToRead(const char* path, FILE** file, long long* reportedSize);

// Reads the file that OpenToRead opened, from its start to its end, into
// fresh memory, and closes it. Unless the result is kFileRead, `out` owns
// nothing.
FileReadResult ReadOpenedFile(FILE* file, long long reportedSize, FileText* out);

// Tests may lower the size limit, to reach it without gigabytes, and replace
// the allocator of the file's buffer (called as realloc is), to make it fail.
// 0 and null restore kFileSizeLimit and realloc.
typedef void* (*FileAllocator)(void* block, size_t size);
void SetFileSizeLimitForTesting(unsigned long long limit);
void SetFileAllocatorForTesting(FileAllocator allocator);

// Tests may have a hook called right after every read the library makes
// from a file, to change the file at that moment; null removes it.
typedef void (*ReadHook)(void* context);
void SetReadHookForTesting(ReadHook hook, void* context);
// Called by whatever reads from a file, after each read.
void AfterFileRead();

// Size and modification time of an open file, where the platform tells
// them: a file that another program writes to changes at least one.
struct FileStamp {
  long long size;
  long long modifiedSeconds;
  long modifiedNanoseconds;
};
// False when the platform tells nothing for `file`.
bool StampFile(FILE* file, FileStamp* stamp);
bool SameStamp(const FileStamp& a, const FileStamp& b);

enum {
  // What one read asks the system for: large enough that the system call's
  // cost vanishes per line, small enough that the block stays in the
  // processor's second-level cache while it is split into lines.
  kReadBlockSize = 64 * 1024,
  // Room before the block for the unfinished line that one block carries
  // over to the next: a whole line buffer (the line reader's rules need to
  // see at most that much of a line).
  kReadCarrySize = 2048,
  // Readable bytes behind whatever was read: the token scanner's vector
  // loads and fixed-size moves run past the end of a line's text by less.
  kReadSlack = 128,
};

// A buffer for reading one file at a time in blocks: the carried part, then
// the block, then the slack; kept by the library object from load to load,
// one for the file the host names and one for the file it includes, whose
// read runs while the including file's lines stay in its own. Never copied.
class ReadBuffer {
 public:
  ReadBuffer() : data_(nullptr), block_(0) {}
  ~ReadBuffer();

  // Makes the block at least `block` bytes (at most kReadBlockSize, or what
  // SetReadBlockSizeForTesting allows, are ever asked for); false when there
  // is no memory, and then the buffer is as it was.
  bool Reserve(size_t block);

  char* data() const { return data_; }
  size_t block() const { return block_; }  // bytes one read may fill

 private:
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  char* data_;
  size_t block_;
};

// The two buffers of a library object's loads.
struct ReadBuffers {
  ReadBuffer host;      // the file the host names
  ReadBuffer included;  // the file one of its include lines names
};

// Tests may make the blocks of the buffers reserved from then on smaller,
// down to 1 byte, so that every line meets the edges of blocks; 0 restores
// kReadBlockSize.
void SetReadBlockSizeForTesting(size_t block);

// A byte-order mark at the start of a file. The format does not recognise
// one: its bytes belong to the text of the first line. For diagnostics.
enum ByteOrderMark {
  kNoByteOrderMark,
  kUtf8Mark,
  kUtf16LittleEndianMark,
  kUtf16BigEndianMark
};
ByteOrderMark FindByteOrderMark(const FileText& file);

}  // namespace fyl

#endif  // FYL_READER_FILE_READ_H_
