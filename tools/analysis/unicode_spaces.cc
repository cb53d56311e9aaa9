/*
 * Recognises the Unicode blanks and invisible characters that a reader could take for an ASCII
 * space, names or escapes them, and measures texts in characters. The entry UnicodeSpaceAt returns
 * goes on to SpaceName or SpaceEscape, and FirstNonAscii gives the first offset at which one can
 * start. Decoding leans on Utf8Length, which settles that a sequence is valid before its later
 * bytes are read here.
 */
#include "analysis/unicode_spaces.h"

#include <cstdio>
#include <cstring>

#include "analysis/text_escape.h"

namespace fyl_tool {
namespace {

// UnicodeSpaceAt returns pointers into this table, so they stay valid for the whole run. An entry
// is found only if its UTF-8 lead byte also passes the first test of that function.
const UnicodeSpace kSpaces[] = {
    {0x0085, "NEXT LINE", 2},
    {0x00A0, "NO-BREAK SPACE", 2},
    {0x1680, "OGHAM SPACE MARK", 3},
    {0x2000, "EN QUAD", 3},
    {0x2001, "EM QUAD", 3},
    {0x2002, "EN SPACE", 3},
    {0x2003, "EM SPACE", 3},
    {0x2004, "THREE-PER-EM SPACE", 3},
    {0x2005, "FOUR-PER-EM SPACE", 3},
    {0x2006, "SIX-PER-EM SPACE", 3},
    {0x2007, "FIGURE SPACE", 3},
    {0x2008, "PUNCTUATION SPACE", 3},
    {0x2009, "THIN SPACE", 3},
    {0x200A, "HAIR SPACE", 3},
    {0x200B, "ZERO WIDTH SPACE", 3},
    {0x2028, "LINE SEPARATOR", 3},
    {0x2029, "PARAGRAPH SEPARATOR", 3},
    {0x202F, "NARROW NO-BREAK SPACE", 3},
    {0x205F, "MEDIUM MATHEMATICAL SPACE", 3},
    {0x3000, "IDEOGRAPHIC SPACE", 3},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", 3},
};

}  // namespace

const UnicodeSpace* UnicodeSpaceAt(std::string_view text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead bytes of the table: C2 for U+0085 and U+00A0, E1 for U+1680, E2 for U+2000 to U+205F,
  // E3 for U+3000, EF for U+FEFF. Other text leaves here without being decoded.
  if (c != 0xC2 && c != 0xE1 && c != 0xE2 && c != 0xE3 && c != 0xEF) return nullptr;
  size_t n = Utf8Length(text, i);
  if (n < 2) return nullptr;
  // None of the lead bytes let through starts a four-byte sequence, so n is 2 or 3. E2 80 89 gives
  // 0x2000 | 0 | 0x09, which is U+2009.
  uint32_t point =
      n == 2 ? (c & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu)
             : (c & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
  for (const UnicodeSpace& space : kSpaces) {
    if (space.codePoint == point) return &space;
  }
  return nullptr;
}

size_t FirstNonAscii(std::string_view text, size_t from) {
  size_t p = from;
  for (; p + 8 <= text.size(); p += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + p, 8);
    // The word only tells that one of its bytes has the top bit set, whatever the byte order. p
    // stays at its start, and the loop below finds which byte it is, or goes through the last
    // seven or fewer.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  for (; p < text.size(); ++p) {
    if (static_cast<unsigned char>(text[p]) >= 0x80) return p;
  }
  return std::string_view::npos;
}

std::string SpaceName(const UnicodeSpace& space) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X ", static_cast<unsigned>(space.codePoint));
  return buffer + std::string(space.name);
}

std::string SpaceEscape(const UnicodeSpace& space) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(space.codePoint));
  return buffer;
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    size_t n = Utf8Length(text, i);
    // A byte that starts no valid sequence has length 0; stepping by 1 counts it and keeps the
    // loop moving.
    i += n > 1 ? n : 1;
  }
  return count;
}

std::string SizeText(std::string_view text) {
  size_t characters = CharacterCount(text);
  // The counts are equal only when no valid sequence is longer than one byte. An "a" and a
  // no-break space give "3 bytes (2 characters)".
  if (characters == text.size()) return std::to_string(characters) + " characters";
  return std::to_string(text.size()) + " bytes (" + std::to_string(characters) +
         " characters)";
}

}  // namespace fyl_tool
