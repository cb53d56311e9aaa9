// Between the reader's places (a line number and a byte offset in the line)
// and LSP positions (a 0-based line and a character offset counted in the
// encoding agreed with the client: UTF-16 code units unless it offers UTF-8).
//
// Lines end at a line feed, as the reader reads them; a carriage return
// before it belongs to the line end. Definition files are bytes: a byte that
// is not part of valid UTF-8 counts as one character, as the Latin-1
// character of that value would.

#ifndef FYL_TOOLS_LSP_TEXT_POSITIONS_H_
#define FYL_TOOLS_LSP_TEXT_POSITIONS_H_

#include <string>
#include <string_view>
#include <vector>

namespace fyl_lsp {

enum class PositionEncoding { kUtf16, kUtf8 };

// The length of `bytes` in characters of `encoding`.
size_t CharacterCount(std::string_view bytes, PositionEncoding encoding);
// The byte offset in `line` of character offset `character` (one past the
// end, or inside a character, gives the end, or the character's start).
size_t ByteOffset(std::string_view line, size_t character, PositionEncoding encoding);

// The lines of one text, which the index refers to (and must outlive it).
// Built by one pass over the text; an edit of the text is told to it
// (Replaced), which looks at the new bytes only.
class LineIndex {
 public:
  explicit LineIndex(const std::string& text);

  int LineCount() const { return static_cast<int>(starts_.size()); }
  // The text of 0-based `line`, without its line end; "" past the end.
  // Valid until the text changes.
  std::string_view Line(int line) const;
  size_t LineStart(int line) const { return starts_[line]; }

  // The character offset of byte `column` of `line`, and back (a character
  // offset past the line's end, or inside a character, gives the end, or the
  // character's start).
  size_t ToCharacter(int line, size_t column, PositionEncoding encoding) const;
  size_t ToColumn(int line, size_t character, PositionEncoding encoding) const;
  // The byte of the text at a position; a line past the last stands at the
  // text's end.
  size_t ToOffset(int line, size_t character, PositionEncoding encoding) const;

  // The line and character just past the text's last byte.
  void End(PositionEncoding encoding, int* line, size_t* character) const;

  // The text's bytes [start, end) were replaced by `length` bytes, which
  // the text now holds from `start`: the lines after move, those of the new
  // bytes are indexed.
  void Replaced(size_t start, size_t end, size_t length);

 private:
  const std::string& text_;
  std::vector<size_t> starts_;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_TEXT_POSITIONS_H_
