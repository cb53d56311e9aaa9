#include "reader/line_reader.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fyl {

namespace {

unsigned long long gSizeLimit = kFileSizeLimit;
FileAllocator gAllocator = realloc;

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

// Reads `file` from its start to its end, at most `limit` bytes of it.
FileReadResult ReadOpenFile(FILE* file, size_t limit, FileText* out) {
  long long reported = ReportedSize(file);
  // A directory opens on POSIX systems and fails at its first read; on
  // Windows it does not open. Either way it is no file to read, which the
  // first byte tells before the size or any allocation is looked at.
  errno = 0;
  int first = getc(file);
  if (first == EOF && ferror(file)) {
#if defined(EISDIR)
    if (errno == EISDIR) return kFileNotFound;
#endif
    return kFileReadFailed;
  }
  if (first != EOF) ungetc(first, file);
  // The size is only a hint for the first allocation: the loop reads to the
  // end whatever the file turns out to hold, and fails at the limit whatever
  // the file reported.
  if (reported > 0 && (unsigned long long)reported > limit) return kFileReadFailed;
  size_t capacity = reported > 0 ? (size_t)reported + 1 : (size_t)1 << 16;
  if (capacity > limit + 1) capacity = limit + 1;
  char* data = (char*)gAllocator(nullptr, capacity);
  if (data == nullptr) return kFileReadFailed;
  size_t size = 0;
  for (;;) {
    size += fread(data + size, 1, capacity - size, file);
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
  if (size == capacity || ferror(file)) {
    free(data);
    return kFileReadFailed;
  }
  out->data = data;
  out->size = size;
  out->hasZeroByte = memchr(data, 0, size) != nullptr;
  return kFileRead;
}

}  // namespace

FileReadResult ReadWholeFile(const char* path, FileText* out) {
  out->data = nullptr;
  out->size = 0;
  out->hasZeroByte = false;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return kFileNotFound;
  // One byte more than the limit must fit a size_t and be allocatable.
  size_t limit = gSizeLimit < ((size_t)-1) / 2 ? (size_t)gSizeLimit : ((size_t)-1) / 2;
  FileReadResult result = ReadOpenFile(file, limit, out);
  fclose(file);
  return result;
}

void SetFileSizeLimitForTesting(unsigned long long limit) {
  gSizeLimit = limit != 0 ? limit : kFileSizeLimit;
}

void SetFileAllocatorForTesting(FileAllocator allocator) {
  gAllocator = allocator != nullptr ? allocator : realloc;
}

void FreeFileText(FileText* text) {
  free(text->data);
  text->data = nullptr;
  text->size = 0;
}

bool LineReader::Next(Line* line) {
  if (pos_ >= end_) return false;
  const char* start = pos_;
  const char* feed = (const char*)memchr(start, '\n', (size_t)(end_ - start));
  size_t length;
  bool newline;
  if (feed != nullptr) {
    pos_ = feed + 1;
    length = (size_t)(feed - start);
    if (length > 0 && start[length - 1] == '\r') --length;
    newline = true;
    if (length + 1 > kMaxLineLength) {
      length = kMaxLineLength;
      newline = false;
    }
  } else {
    pos_ = end_;
    length = (size_t)(end_ - start);
    newline = false;
    if (length > kMaxLineLength) length = kMaxLineLength;
  }
  if (hasZeroByte_) {
    const char* zero = (const char*)memchr(start, 0, length);
    if (zero != nullptr) {
      length = (size_t)(zero - start);
      newline = false;
    }
  }
  line->text = start;
  line->length = length;
  line->newline = newline;
  // A file of more than INT_MAX lines is possible; its later lines all get
  // INT_MAX rather than an overflow.
  if (number_ < INT_MAX) ++number_;
  line->number = number_;
  return true;
}

void LineReader::SkipToLineStartingWith(char c) {
  // pos_ is always at the start of a line, and every other line starts
  // right after a line feed.
  if (pos_ >= end_ || *pos_ == c) return;
  const char* p = pos_ + 1;
  for (;;) {
    const char* found = (const char*)memchr(p, c, (size_t)(end_ - p));
    if (found == nullptr) {
      pos_ = end_;
      return;
    }
    if (found[-1] == '\n') {
      pos_ = found;
      return;
    }
    p = found + 1;
  }
}

size_t LineReader::CutLength(const Line& line) const {
  // The line ran from its text to pos_; the cut is judged as Next judged it.
  const char* end = pos_;
  bool feed = end > line.text && end[-1] == '\n';
  if (feed) {
    --end;
    if (end > line.text && end[-1] == '\r') --end;
  }
  size_t written = (size_t)(end - line.text);
  size_t limit = feed ? kMaxLineLength - 1 : kMaxLineLength;
  return written > limit ? written : 0;
}

ByteOrderMark FindByteOrderMark(const FileText& file) {
  const unsigned char* p = (const unsigned char*)file.data;
  if (file.size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return kUtf8Mark;
  if (file.size >= 2 && p[0] == 0xFF && p[1] == 0xFE) return kUtf16LittleEndianMark;
  if (file.size >= 2 && p[0] == 0xFE && p[1] == 0xFF) return kUtf16BigEndianMark;
  return kNoByteOrderMark;
}

}  // namespace fyl
