/*
 * Gathers a file's bytes into one growing block and finds its lines through a sparse index. Append
 * calls come first, then Finish, which counts the lines and notes where every 64th starts; Line
 * jumps to the nearest noted start and scans on from there. The block belongs to one object at a
 * time and passes on by move.
 */
#include "analysis/source_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace fyl_tool {
namespace {

// Lines between two entries of the line index.
const int kStride = 64;

}  // namespace

SourceFile::~SourceFile() {
  std::free(data_);
}

// The members' initializers have run by now, so the assignment frees a null pointer, which does
// nothing.
SourceFile::SourceFile(SourceFile&& other) noexcept {
  *this = std::move(other);
}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
  if (this == &other) return *this;
  std::free(data_);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  lineCount_ = std::exchange(other.lineCount_, 0);
  starts_ = std::move(other.starts_);
  other.starts_.clear();
  return *this;
}

bool SourceFile::Append(const char* data, size_t size) {
  if (size == 0) return true;
  // Written as a subtraction because size_ + size could overflow; size_ never exceeds capacity_.
  if (size > capacity_ - size_) {
    // Doubling, through realloc: a large block grows where it is, pages
    // remapped rather than copied.
    size_t grown = capacity_ < (1 << 16) ? (1 << 16) : capacity_;
    // From an empty block, 100000 bytes double 65536 once, to 131072.
    while (grown - size_ < size) {
      if (grown > SIZE_MAX / 2) return false;
      grown *= 2;
    }
    // Kept apart from data_ because a failed realloc leaves the old block alive, and it must still
    // be owned.
    char* bigger = static_cast<char*>(std::realloc(data_, grown));
    if (bigger == nullptr) return false;
    data_ = bigger;
    capacity_ = grown;
  }
  std::memcpy(data_ + size_, data, size);
  size_ += size;
  return true;
}

void SourceFile::Finish() {
  starts_.clear();
  long long count = 0;
  for (size_t start = 0; start < size_;) {
    if (count % kStride == 0) starts_.push_back(start);
    ++count;
    // A last line without a line feed ends at size_, so this goes one past it and the loop stops.
    start = LineEnd(start) + 1;
  }
  lineCount_ = count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

void SourceFile::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
  lineCount_ = 0;
  starts_.clear();
}

size_t SourceFile::LineEnd(size_t start) const {
  const void* feed = std::memchr(data_ + start, '\n', size_ - start);
  return feed == nullptr ? size_
                         : static_cast<size_t>(static_cast<const char*>(feed) - data_);
}

std::string_view SourceFile::Trimmed(size_t start, size_t end) const {
  // At the end of the file no line feed follows, so a carriage return there stays part of the
  // line.
  if (end < size_ && end > start && data_[end - 1] == '\r') --end;
  return std::string_view(data_ + start, end - start);
}

std::string_view SourceFile::Line(int number) const {
  if (number < 1 || number > lineCount_) return std::string_view();
  size_t start = starts_[static_cast<size_t>(number - 1) / kStride];
  for (int n = (number - 1) / kStride * kStride + 1; n < number; ++n) {
    start = LineEnd(start) + 1;
  }
  return Trimmed(start, LineEnd(start));
}

}  // namespace fyl_tool
