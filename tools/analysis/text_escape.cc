/*
 * Makes text fit to print on one line, turning control characters and other awkward bytes into
 * escapes. Everything about multi-byte characters rests on Utf8Length, which measures a
 * well-formed sequence or answers 0; the two boundary functions use it to move an offset out of a
 * character's middle. Quote shortens its text, while EscapeLine and EscapeField keep the whole of
 * it.
 */
#include "analysis/text_escape.h"

#include <cstdio>

#include "analysis/unicode_spaces.h"

namespace fyl_tool {
namespace {

std::string Hex(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
  return buffer;
}

}  // namespace

// `i` must be inside the text. The bytes E2 82 AC give 3; at the 82 alone the answer is 0, since a
// continuation byte starts nothing.
size_t Utf8Length(std::string_view text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  size_t n;
  // The range of the second byte, narrowed after four lead bytes: E0 and F0 to refuse overlong
  // forms, ED to refuse surrogates, F4 to stay within U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(text[i + k]);
    if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF)) return 0;
  }
  return n;
}

// Tries starts one to three bytes back and takes one whose character reaches past `i`. In E2 82
// AC, offset 2 gives 0; in malformed text `i` comes back unchanged.
size_t CharacterStart(std::string_view text, size_t i) {
  for (size_t back = 1; back <= 3 && back <= i && i < text.size(); ++back) {
    if ((static_cast<unsigned char>(text[i - back + 1]) & 0xC0) != 0x80) break;
    if (Utf8Length(text, i - back) > back) return i - back;
  }
  return i;
}

// `i` is an end, one past the last byte wanted, so the character holding byte i - 1 decides: in E2
// 82 AC, 1 becomes 3.
size_t CharacterEnd(std::string_view text, size_t i) {
  if (i == 0 || i >= text.size()) return i;
  size_t start = CharacterStart(text, i - 1);
  size_t n = Utf8Length(text, start);
  return start + n > i ? start + n : i;
}

std::string Quote(std::string_view text) {
  std::string shown;
  // Stops soon after 80 bytes of output, so a huge text costs no more than a short one.
  for (size_t i = 0; i < text.size() && shown.size() <= 80; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const UnicodeSpace* space = UnicodeSpaceAt(text, i);
      size_t n = Utf8Length(text, i);
      // Special spaces are spelled out because they would look like plain ones or like nothing;
      // U+FEFF goes to the byte escapes below instead.
      if (space != nullptr && space->codePoint != 0xFEFF) {
        shown += SpaceEscape(*space);
      } else if (n > 1 && space == nullptr) {
        shown += text.substr(i, n);
      } else {
        for (size_t k = 0; k < (n > 1 ? n : 1); ++k)
          shown += Hex(static_cast<unsigned char>(text[i + k]));
      }
      // One less than the bytes used, as the loop adds the last; a malformed byte counts as one.
      i += (n > 1 ? n : 1) - 1;
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      shown += Hex(c);
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (shown.size() > 80) {
    // 77 bytes and three dots make 80; the cut then moves back so as not to split a character.
    size_t cut = 77;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  return "'" + shown + "'";
}

std::string EscapeLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  const std::string text(line);
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t n = c >= 0x80 ? Utf8Length(text, i) : 1;
    if (n == 3 && text.compare(i, 3, "\xEF\xBB\xBF") == 0) {
      out += "\\xEF\\xBB\\xBF";
    } else if (n > 1) {
      out.append(text, i, n);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += Hex(c);
    }
    // A malformed byte has length 0 and must still advance by one, or the loop would not end.
    i += n == 0 ? 1 : n;
  }
  return out;
}

// Doubles the backslash, so that an escape written here differs from the same characters in the
// text. A `quote` of 0 escapes no quote; bytes from 0x80 up pass unchanged.
std::string EscapeField(const std::string& text, char quote) {
  std::string out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (quote != 0 && ch == quote) {
          out += '\\';
          out += ch;
        } else if (c < 0x20 || c == 0x7F) {
          out += Hex(c);
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace fyl_tool
