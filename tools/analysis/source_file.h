// A file's bytes as the load read them, kept for the echo of a line, for
// columns, and for what the reader's events do not tell (zero bytes,
// carriage returns).
//
// The bytes come from the reader's FileBytes events, never from reading the
// file again: a pipe gives its bytes once, a file read twice may have changed
// in between, and a device may never end. So a SourceFile costs the file's
// size once (grown in place, without a copy, by realloc) and a few bytes per
// 64 lines for its line index.

#ifndef FYL_TOOLS_ANALYSIS_SOURCE_FILE_H_
#define FYL_TOOLS_ANALYSIS_SOURCE_FILE_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace fyl_tool {

class SourceFile {
 public:
  SourceFile() = default;
  ~SourceFile();
  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&& other) noexcept;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Adds the next bytes of the file; false when there is no memory for
  // them, leaving the bytes kept so far. (It throws nothing: it is called
  // from inside a load, whose code is built without exceptions.)
  bool Append(const char* data, size_t size);
  // Indexes the lines of the bytes appended; call once they are all there.
  void Finish();
  // Drops every byte.
  void Clear();

  std::string_view bytes() const { return std::string_view(data_, size_); }
  // Lines end at a line feed; a last line without one counts, an empty file
  // has none. At most INT_MAX, as the reader counts lines.
  int LineCount() const { return lineCount_; }
  // The bytes of line `number` (from 1) as the file holds them, up to its
  // line feed and the carriage return right before it; "" past the end.
  // Valid while the SourceFile lives and is not appended to.
  std::string_view Line(int number) const;

  // Calls `visit(number, line)` for each line in order, as Line gives them.
  template <class Visit>
  void ForEachLine(Visit visit) const {
    size_t start = 0;
    for (int number = 1; number <= lineCount_; ++number) {
      size_t end = LineEnd(start);
      visit(number, Trimmed(start, end));
      start = end + 1;
    }
  }

 private:
  // Where the line starting at `start` ends: at its line feed, or the end.
  size_t LineEnd(size_t start) const;
  // [start, end) without a carriage return at its end, when a line feed
  // follows it.
  std::string_view Trimmed(size_t start, size_t end) const;

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  int lineCount_ = 0;
  std::vector<size_t> starts_;  // the start of lines 1, 65, 129, ...
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_SOURCE_FILE_H_
