// The columns a terminal gives a character, as fyl fmt sets columns by them:
// code points from each kind of run and at the edges of runs, against what
// the Unicode Character Database says of them.

#include "fmt/terminal_width.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalWidth, EachKindOfCharacter) {
  const struct {
    uint32_t code;
    int width;
    const char* what;
  } cases[] = {
      {'A', 1, "ASCII"},
      {0x00B0, 1, "degree sign, narrow"},
      {0x00AD, 1, "soft hyphen, which shows as a hyphen"},
      {0x0300, 0, "combining grave accent, first of its run"},
      {0x036F, 0, "last combining mark of that block"},
      {0x0370, 1, "the Greek letter after it"},
      {0x1100, 2, "Hangul leading consonant, wide"},
      {0x1160, 0, "Hangul vowel, which joins the consonant"},
      {0x200B, 0, "zero width space, a format character"},
      {0x200D, 0, "zero width joiner"},
      {0x2E80, 2, "CJK radical"},
      {0x3000, 2, "ideographic space, fullwidth"},
      {0x303F, 1, "ideographic half fill space, narrow among wide ones"},
      {0x3400, 2, "CJK extension A"},
      {0x4E00, 2, "CJK ideograph"},
      {0xAC00, 2, "Hangul syllable"},
      {0xFEFF, 0, "byte-order mark"},
      {0xFF21, 2, "fullwidth A"},
      {0xFF61, 1, "halfwidth ideographic full stop"},
      {0x1F525, 2, "fire, an emoji"},
      {0x1F1E6, 2, "regional indicator, emoji presentation"},
      {0x2764, 1, "heavy black heart, text presentation by default"},
      {0x20000, 2, "CJK extension B, plane 2"},
      {0x2FFFE, 1, "a noncharacter past plane 2's wide range"},
      {0xE0001, 0, "language tag"},
      {0x10FFFF, 1, "the last code point"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fyl_fmt::CodePointWidth(c.code), c.width) << c.what;
  }
}

TEST(TerminalWidth, OfATextInUtf8) {
  const struct {
    std::string text;
    size_t width;
  } cases[] = {
      {"", 0},
      {"degC", 4},
      {"\xC2\xB0"
       "C",
       2},
      {"\xE6\xB8\xA9\xE5\xBA\xA6", 4},  // two ideographs
      {"e\xCC\x81", 1},                 // e and a combining acute accent
      {"\xF0\x9F\x94\xA5!", 3},         // an emoji and "!"
      {"\xEF\xBB\xBF"
       "A",
       1},               // a byte-order mark takes none
      {"A\xE6\xB8", 3},  // a sequence the text ends inside: a column a byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fyl_fmt::TerminalWidth(c.text), c.width) << c.text;
  }
}

}  // namespace
