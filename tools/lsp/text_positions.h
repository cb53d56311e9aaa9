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
#include <vector>

namespace fyl_lsp {

enum class PositionEncoding { kUtf16, kUtf8 };

// The length of `bytes` in characters of `encoding`.
size_t CharacterCount(const std::string& bytes, PositionEncoding encoding);

// The lines of one text.
class LineIndex {
 public:
  explicit LineIndex(const std::string& text);

  int LineCount() const { return static_cast<int>(starts_.size()); }
  // The text of 0-based `line`, without its line end; "" past the end.
  std::string Line(int line) const;

  // The character offset of byte `column` of `line`, and back (a character
  // offset past the line's end, or inside a character, gives the end, or the
  // character's start).
  size_t ToCharacter(int line, size_t column, PositionEncoding encoding) const;
  size_t ToColumn(int line, size_t character, PositionEncoding encoding) const;

  // The line and character just past the text's last byte.
  void End(PositionEncoding encoding, int* line, size_t* character) const;

 private:
  const std::string& text_;
  std::vector<size_t> starts_;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_TEXT_POSITIONS_H_
