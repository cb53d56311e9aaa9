#include "lsp/text_positions.h"

#include <algorithm>
#include <cstring>

namespace fyl_lsp {
namespace {

// The bytes of the character at `at` and its width in UTF-16 code units: a
// valid UTF-8 sequence, or one byte that is not part of one.
size_t NextCharacter(std::string_view text, size_t at, size_t* units) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t size = lead < 0x80                    ? 1
                : lead >= 0xC2 && lead <= 0xDF ? 2
                : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xF0 && lead <= 0xF4 ? 4
                                               : 1;
  *units = size == 4 ? 2 : 1;
  if (size == 1) return 1;
  if (at + size > text.size()) {
    *units = 1;
    return 1;
  }
  for (size_t i = 1; i < size; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
      *units = 1;
      return 1;
    }
  }
  // Overlong forms and surrogates are not valid UTF-8 either.
  unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    *units = 1;
    return 1;
  }
  return size;
}

}  // namespace

size_t CharacterCount(std::string_view bytes, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return bytes.size();
  size_t ascii = 0;  // ASCII, the common case, counts a unit a byte
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  if (ascii == bytes.size()) return ascii;
  size_t count = 0, units = 1;
  for (size_t at = 0; at < bytes.size(); at += NextCharacter(bytes, at, &units)) {
    count += units;
  }
  return count;
}

size_t ByteOffset(std::string_view line, size_t character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) {
    return character < line.size() ? character : line.size();
  }
  size_t at = 0, count = 0, units = 1;
  while (at < line.size()) {
    size_t size = NextCharacter(line, at, &units);
    if (count + units > character) break;
    count += units;
    at += size;
  }
  return at;
}

LineIndex::LineIndex(const std::string& text) : text_(text) {
  starts_.push_back(0);
  const char* const data = text.data();
  for (const char* at = data; at < data + text.size();) {
    const void* feed =
        std::memchr(at, '\n', static_cast<size_t>(data + text.size() - at));
    if (feed == nullptr) break;
    at = static_cast<const char*>(feed) + 1;
    starts_.push_back(static_cast<size_t>(at - data));
  }
}

std::string_view LineIndex::Line(int line) const {
  if (line < 0 || line >= LineCount()) return std::string_view();
  size_t start = starts_[line];
  size_t end = line + 1 < LineCount() ? starts_[line + 1] - 1 : text_.size();
  if (end > start && text_[end - 1] == '\r' && line + 1 < LineCount()) --end;
  return std::string_view(text_).substr(start, end - start);
}

size_t LineIndex::ToCharacter(int line, size_t column, PositionEncoding encoding) const {
  std::string_view text = Line(line);
  return CharacterCount(text.substr(0, column < text.size() ? column : text.size()),
                        encoding);
}

size_t LineIndex::ToColumn(int line, size_t character, PositionEncoding encoding) const {
  return ByteOffset(Line(line), character, encoding);
}

size_t LineIndex::ToOffset(int line, size_t character, PositionEncoding encoding) const {
  if (line >= LineCount()) return text_.size();
  return starts_[line] + ToColumn(line, character, encoding);
}

void LineIndex::End(PositionEncoding encoding, int* line, size_t* character) const {
  *line = LineCount() - 1;
  *character = CharacterCount(std::string_view(text_).substr(starts_.back()), encoding);
}

void LineIndex::Replaced(size_t start, size_t end, size_t length) {
  // Line starts right after a replaced byte go; those after the range move.
  auto from = std::upper_bound(starts_.begin(), starts_.end(), start);
  auto to = std::upper_bound(from, starts_.end(), end);
  const size_t removed = end - start;
  for (auto it = to; it != starts_.end(); ++it) *it = *it - removed + length;
  std::vector<size_t> added;
  for (size_t i = start; i < start + length; ++i) {
    if (text_[i] == '\n') added.push_back(i + 1);
  }
  from = starts_.erase(from, to);
  starts_.insert(from, added.begin(), added.end());
}

}  // namespace fyl_lsp
