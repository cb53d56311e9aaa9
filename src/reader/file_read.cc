#include "reader/file_read.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "reader/file_open.h"

namespace fyl {

namespace {

unsigned long long gSizeLimit = kFileSizeLimit;
FileAllocator gAllocator = realloc;
size_t gBlockSize = kReadBlockSize;
ReadHook gReadHook = nullptr;
void* gReadHookContext = nullptr;

// The size the file reports, or -1 when it tells none (a pipe, a device).
// 64-bit positions: a 32-bit ftell, as Windows has, loses the size of a file
// over 2 GiB.
long long ReportedSize(FILE* file) {
  long long size = -1;
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_END) == 0) size = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) == 0) size = (long long)ftello(file);
#endif
  rewind(file);
  return size;
}

}  // namespace

size_t FileSizeLimit() {
  // One byte more than the limit must fit a size_t and be allocatable.
  return gSizeLimit < ((size_t)-1) / 2 ? (size_t)gSizeLimit : ((size_t)-1) / 2;
}

FileReadResult OpenToRead(const char* path, FILE** out, long long* reportedSize) {
  *out = nullptr;
  FILE* file = OpenFileToRead(path);
  if (file == nullptr) return kFileNotFound;
  // Reads go straight into the caller's memory, not through a stream buffer.
  setvbuf(file, nullptr, _IONBF, 0);
  long long reported = ReportedSize(file);
  // A directory opens on POSIX systems and fails at its first read; on
  // Windows it does not open. Either way it is no file to read, which the
  // first byte tells before the size or any allocation is looked at.
  errno = 0;
  int first = getc(file);
  AfterFileRead();
  if (first == EOF && ferror(file)) {
    fclose(file);
#if defined(EISDIR)
    if (errno == EISDIR) return kFileNotFound;
#endif
    return kFileReadFailed;
  }
  if (first != EOF) ungetc(first, file);
  if (reported > 0 && (unsigned long long)reported > FileSizeLimit()) {
    fclose(file);
    return kFileReadFailed;
  }
  *out = file;
  *reportedSize = reported;
  return kFileRead;
}

FileReadResult ReadOpenedFile(FILE* file, long long reported, FileText* out) {
  out->data = nullptr;
  out->size = 0;
  out->hasZeroByte = false;
  const size_t limit = FileSizeLimit();
  // The size is only a hint for the first allocation: the loop reads to the
  // end whatever the file turns out to hold, and fails at the limit whatever
  // the file reported.
  size_t capacity = reported > 0 ? (size_t)reported + 1 : (size_t)1 << 16;
  if (capacity > limit + 1) capacity = limit + 1;
  char* data = (char*)gAllocator(nullptr, capacity);
  if (data == nullptr) {
    fclose(file);
    return kFileReadFailed;
  }
  size_t size = 0;
  for (;;) {
    size += fread(data + size, 1, capacity - size, file);
    AfterFileRead();
    if (size < capacity) break;
    // The buffer is full: one byte past the limit shows the file too long.
    if (size > limit) break;
    size_t grown = capacity > (limit + 1) / 2 ? limit + 1 : capacity * 2;
    char* bigger = (char*)gAllocator(data, grown);
    if (bigger == nullptr) break;
    data = bigger;
    capacity = grown;
  }
  // Every way out of the loop but the end of the file leaves the buffer full.
  const bool failed = size == capacity || ferror(file);
  fclose(file);
  if (failed) {
    free(data);
    return kFileReadFailed;
  }
  out->data = data;
  out->size = size;
  out->hasZeroByte = memchr(data, 0, size) != nullptr;
  return kFileRead;
}

FileReadResult ReadWholeFile(const char* path, FileText* out) {
  out->data = nullptr;
  out->size = 0;
  out->hasZeroByte = false;
  FILE* file;
  long long reported;
  FileReadResult opened = OpenToRead(path, &file, &reported);
  if (opened != kFileRead) return opened;
  return ReadOpenedFile(file, reported, out);
}

void FreeFileText(FileText* text) {
  free(text->data);
  text->data = nullptr;
  text->size = 0;
}

void SetFileSizeLimitForTesting(unsigned long long limit) {
  gSizeLimit = limit != 0 ? limit : kFileSizeLimit;
}

void SetFileAllocatorForTesting(FileAllocator allocator) {
  gAllocator = allocator != nullptr ? allocator : realloc;
}

void SetReadHookForTesting(ReadHook hook, void* context) {
  gReadHook = hook;
  gReadHookContext = context;
}

void AfterFileRead() {
  if (gReadHook != nullptr) gReadHook(gReadHookContext);
}

bool StampFile(FILE* file, FileStamp* stamp) {
  memset(stamp, 0, sizeof *stamp);
#if defined(_WIN32)
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0) return false;
  stamp->size = (long long)status.st_size;
  stamp->modifiedSeconds = (long long)status.st_mtime;
#else
  struct stat status;
  if (fstat(fileno(file), &status) != 0) return false;
  stamp->size = (long long)status.st_size;
#if defined(__APPLE__)
  stamp->modifiedSeconds = (long long)status.st_mtimespec.tv_sec;
  stamp->modifiedNanoseconds = (long)status.st_mtimespec.tv_nsec;
#else
  stamp->modifiedSeconds = (long long)status.st_mtim.tv_sec;
  stamp->modifiedNanoseconds = (long)status.st_mtim.tv_nsec;
#endif
#endif
  return true;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
         a.modifiedNanoseconds == b.modifiedNanoseconds;
}

void SetReadBlockSizeForTesting(size_t block) {
  gBlockSize = block != 0 && block < kReadBlockSize ? block : (size_t)kReadBlockSize;
}

ReadBuffer::~ReadBuffer() {
  free(data_);
}

bool ReadBuffer::Reserve(size_t block) {
  if (block > gBlockSize) block = gBlockSize;
  if (block == 0) block = 1;
  if (data_ != nullptr && block_ >= block) return true;
  const size_t size = kReadCarrySize + block + kReadSlack;
  char* data = (char*)gAllocator(data_, size);
  if (data == nullptr) return false;
  data_ = data;
  block_ = block;
  return true;
}

ByteOrderMark FindByteOrderMark(const FileText& file) {
  const unsigned char* p = (const unsigned char*)file.data;
  if (file.size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return kUtf8Mark;
  if (file.size >= 2 && p[0] == 0xFF && p[1] == 0xFE) return kUtf16LittleEndianMark;
  if (file.size >= 2 && p[0] == 0xFE && p[1] == 0xFF) return kUtf16BigEndianMark;
  return kNoByteOrderMark;
}

}  // namespace fyl
