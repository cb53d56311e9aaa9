#include "reader/line_reader.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fyl {

bool ReadWholeFile(const char* path, FileText* out) {
  out->data = nullptr;
  out->size = 0;
  out->hasZeroByte = false;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;

  // The size is only a hint for the first allocation: the loop reads to the
  // end whatever the file turns out to hold.
  size_t capacity = 1 << 16;
  if (fseek(file, 0, SEEK_END) == 0) {
    long size = ftell(file);
    if (size > 0 && (size_t)size < ((size_t)-1) / 2) capacity = (size_t)size + 1;
    rewind(file);
  }
  char* data = (char*)malloc(capacity);
  size_t size = 0;
  bool ok = data != nullptr;
  while (ok) {
    size_t got = fread(data + size, 1, capacity - size, file);
    size += got;
    if (size < capacity) {
      ok = !ferror(file);
      break;
    }
    if (capacity > ((size_t)-1) / 2) {
      ok = false;
      break;
    }
    char* grown = (char*)realloc(data, capacity * 2);
    if (grown == nullptr) {
      ok = false;
      break;
    }
    data = grown;
    capacity *= 2;
  }
  fclose(file);
  if (!ok) {
    free(data);
    return false;
  }
  out->data = data;
  out->size = size;
  out->hasZeroByte = memchr(data, 0, size) != nullptr;
  return true;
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
