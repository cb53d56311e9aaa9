#include "reader/line_reader.h"

#include <limits.h>
#include <string.h>

namespace fyl {
namespace {

const unsigned long long kNotMoved = ~0ull;

}  // namespace

LineReader::LineReader()
    : buffer_(nullptr),
      pos_(nullptr),
      end_(nullptr),
      readableEnd_(nullptr),
      file_(nullptr),
      reads_(nullptr),
      tap_(nullptr),
      digestFrom_(0),
      digestTo_(0),
      movedLineOffset_(kNotMoved),
      endOffset_(0),
      passBytes_(0),
      atEnd_(true),
      failed_(false),
      hasZeroByte_(false),
      zerosKnown_(true),
      cutLength_(0),
      number_(0) {}

LineReader::LineReader(const FileText& file) : LineReader() {
  Read(file);
}

void LineReader::Read(const FileText& file) {
  buffer_ = file.data;
  pos_ = file.data;
  end_ = file.data + file.size;
  readableEnd_ = end_;
  file_ = nullptr;
  reads_ = nullptr;
  tap_ = nullptr;
  digest_.Clear();
  digestFrom_ = digestTo_ = 0;
  movedLineOffset_ = kNotMoved;
  endOffset_ = file.size;
  passBytes_ = 0;
  atEnd_ = true;
  failed_ = false;
  hasZeroByte_ = file.hasZeroByte;
  zerosKnown_ = true;
  cutLength_ = 0;
  number_ = 0;
}

void LineReader::Read(FILE* file, ReadBuffer* buffer) {
  buffer_ = buffer->data();
  pos_ = buffer_;
  end_ = buffer_;
  readableEnd_ = buffer_ + kReadCarrySize + buffer->block() + kReadSlack;
  file_ = file;
  reads_ = buffer;
  tap_ = nullptr;
  digest_.Clear();
  digestFrom_ = digestTo_ = 0;
  movedLineOffset_ = kNotMoved;
  endOffset_ = 0;
  passBytes_ = 0;
  atEnd_ = false;
  failed_ = false;
  hasZeroByte_ = false;
  zerosKnown_ = true;
  cutLength_ = 0;
  number_ = 0;
}

void LineReader::FindZeroBytes() {
  hasZeroByte_ = memchr(buffer_, 0, (size_t)(end_ - buffer_)) != nullptr;
  zerosKnown_ = true;
}

void LineReader::EndRead() {
  // The scanner's loads behind a line's text reach into the slack: what
  // stands there is defined, whether or not a read ever wrote it.
  memset((char*)end_, 0, kReadSlack);
  zerosKnown_ = false;
}

size_t LineReader::ReadInto(char* at, size_t room) {
  size_t got = fread(at, 1, room, file_);
  if (tap_ != nullptr && got != 0) tap_->bytes(tap_->context, at, got);
  digest_.Add(endOffset_, at, got, digestFrom_, digestTo_);
  AfterFileRead();
  if (got < room) {
    atEnd_ = true;
    if (ferror(file_)) failed_ = true;
  }
  passBytes_ += got;
  endOffset_ += got;
  if (passBytes_ > FileSizeLimit()) {
    atEnd_ = true;
    failed_ = true;
  }
  return got;
}

bool LineReader::Refill(const char* keep) {
  if (atEnd_) return false;
  const size_t kept = (size_t)(end_ - keep);
  if (keep != buffer_) memmove(buffer_, keep, kept);
  movedLineOffset_ = kNotMoved;
  pos_ = buffer_;
  char* at = buffer_ + kept;
  size_t got = ReadInto(at, kReadCarrySize + reads_->block() - kept);
  end_ = at + got;
  EndRead();
  return got != 0 && !failed_;
}

const char* LineReader::DropRestOfLine(const char* start) {
  // Nothing in memory from `start` on is a line feed: all of it belongs to
  // the line.
  size_t written = (size_t)(end_ - start);
  char last = end_[-1];
  movedLineOffset_ = endOffset_ - written;
  memmove(buffer_, start, kMaxLineLength);
  char* const at = buffer_ + kLineBufferSize;
  const size_t room = kReadCarrySize + reads_->block() - kLineBufferSize;
  for (;;) {
    const size_t got = atEnd_ ? 0 : ReadInto(at, room);
    end_ = at + got;
    const char* feed = (const char*)memchr(at, '\n', got);
    if (feed != nullptr) {
      written += (size_t)(feed - at);
      if ((feed > at ? feed[-1] : last) == '\r') --written;
      pos_ = feed + 1;
      break;
    }
    written += got;
    if (got != 0) last = end_[-1];
    if (got == 0 || failed_) {
      pos_ = end_;
      break;
    }
  }
  cutLength_ = written;
  EndRead();
  return buffer_;
}

bool LineReader::Next(Line* line) {
  const char* feed;
  for (;;) {
    feed = (const char*)memchr(pos_, '\n', (size_t)(end_ - pos_));
    if (feed != nullptr) break;
    // No line end in memory: more is read unless the line is long enough
    // already to be cut, or the file has ended.
    if (end_ - pos_ >= kLineBufferSize) break;
    if (!Refill(pos_)) {
      if (failed_) return false;
      if (pos_ >= end_) return false;
      feed = (const char*)memchr(pos_, '\n', (size_t)(end_ - pos_));
      break;
    }
  }
  const char* start = pos_;
  size_t length;
  bool newline;
  cutLength_ = 0;
  if (feed != nullptr) {
    pos_ = feed + 1;
    length = (size_t)(feed - start);
    if (length > 0 && start[length - 1] == '\r') --length;
    newline = true;
    if (length + 1 > kMaxLineLength) {
      cutLength_ = length;
      length = kMaxLineLength;
      newline = false;
    }
  } else if (atEnd_) {
    pos_ = end_;
    length = (size_t)(end_ - start);
    newline = false;
    if (length > kMaxLineLength) {
      cutLength_ = length;
      length = kMaxLineLength;
    }
  } else {
    // A line longer than a line buffer whose end is still to be read.
    start = DropRestOfLine(start);
    if (failed_) return false;
    length = kMaxLineLength;
    newline = false;
  }
  if (!zerosKnown_) FindZeroBytes();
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

unsigned long long LineReader::OffsetOf(const Line& line) const {
  if (line.text == buffer_ && movedLineOffset_ != kNotMoved) return movedLineOffset_;
  return endOffset_ - (unsigned long long)(end_ - line.text);
}

void LineReader::Seek(unsigned long long offset) {
  cutLength_ = 0;
  digest_.Clear();
  movedLineOffset_ = kNotMoved;
  if (file_ == nullptr) {
    pos_ = buffer_ + (offset < endOffset_ ? offset : endOffset_);
    return;
  }
#if defined(_WIN32)
  const bool moved = _fseeki64(file_, (long long)offset, SEEK_SET) == 0;
#else
  const bool moved = fseeko(file_, (off_t)offset, SEEK_SET) == 0;
#endif
  pos_ = buffer_;
  end_ = buffer_;
  endOffset_ = offset;
  passBytes_ = 0;
  atEnd_ = !moved;
  if (!moved) failed_ = true;
}

void LineReader::Rewind() {
  Seek(0);
  number_ = 0;
}

void LineReader::SkipToLineStartingWith(char c) {
  // pos_ is always at the start of a line, and every other line starts
  // right after a line feed.
  if (pos_ >= end_ && !Refill(pos_)) return;
  if (*pos_ == c) return;
  const char* p = pos_ + 1;
  for (;;) {
    const char* found = (const char*)memchr(p, c, (size_t)(end_ - p));
    if (found != nullptr) {
      if (found[-1] == '\n') {
        pos_ = found;
        return;
      }
      p = found + 1;
      continue;
    }
    // The last byte stays, to tell whether the next one starts a line.
    if (!Refill(end_ - 1)) {
      pos_ = end_;
      return;
    }
    p = buffer_ + 1;
  }
}

size_t LineReader::PeekStart(char* out, size_t n) {
  if (pos_ >= end_) Refill(pos_);
  size_t have = (size_t)(end_ - pos_);
  if (have > n) have = n;
  memcpy(out, pos_, have);
  return have;
}

void LineReader::SkipToEnd() {
  if (file_ == nullptr) {
    pos_ = end_;
    return;
  }
  // What is read here is never looked at: each block goes where the last
  // one went.
  while (!atEnd_) ReadInto(buffer_, kReadCarrySize + reads_->block());
  movedLineOffset_ = kNotMoved;
  pos_ = buffer_;
  end_ = buffer_;
}

}  // namespace fyl
