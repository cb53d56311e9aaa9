// What the check says of text as bytes: quotes that stay UTF-8 and show what
// a reader would take for a blank, ranges widened to whole characters, and
// the repair of a binding name or item that the whitespace before its "="
// or comma made too long, which the loader then reads as written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/text_escape.h"

namespace {

using fyl_tool::Diagnostic;

TEST(TextFindingsTest, QuotesStayUtf8AndShowWhatLooksLikeABlank) {
  struct Case {
    std::string text, quoted;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "'caf\xC3\xA9'"},  // a character kept
      {"na\xEFve", "'na\\xEFve'"},       // a byte that is not UTF-8
      {"x\xC3", "'x\\xC3'"},             // half a character, cut
      {"\xA9rest", "'\\xA9rest'"},       // the other half
      {"A\xC2\xA0"
       "B",
       "'A\\u00A0B'"},  // no-break space
      {"A\xE3\x80\x80"
       "B",
       "'A\\u3000B'"},                          // ideographic space
      {"A\xE2\x80\x8B", "'A\\u200B'"},          // zero-width space
      {"\xEF\xBB\xBFx", "'\\xEF\\xBB\\xBFx'"},  // as the echo shows a mark
      {"A\xED\xA0\x80", "'A\\xED\\xA0\\x80'"},  // a surrogate is no UTF-8
      // Shortened at 77 bytes, never inside the character that straddles them.
      {std::string(76, 'a') + "\xC3\xA9" + std::string(10, 'b'),
       "'" + std::string(76, 'a') + "...'"},
  };
  for (const Case& c : cases) EXPECT_EQ(fyl_tool::Quote(c.text), c.quoted) << c.text;
}

TEST(TextFindingsTest, RangesWidenToWholeCharacters) {
  const std::string text =
      "a\xC3\xA9"
      "b\xE6\xB0\xB4"
      "c";  // a é b 水 c
  // offset -> start of its character, end offset -> end of its character
  const size_t starts[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 4}, {6, 4}, {7, 7}};
  for (const auto& s : starts) EXPECT_EQ(fyl_tool::CharacterStart(text, s[0]), s[1]);
  const size_t ends[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {5, 7}, {6, 7}, {8, 8}};
  for (const auto& e : ends) EXPECT_EQ(fyl_tool::CharacterEnd(text, e[0]), e[1]);
  // Bytes that are no valid sequence stay where they are.
  EXPECT_EQ(fyl_tool::CharacterStart("\xA9\xA9", 1), 1u);
  EXPECT_EQ(fyl_tool::CharacterEnd("\xC3", 1), 1u);
}

std::vector<Diagnostic> Check(const std::string& text, const std::string& filter) {
  fyl_tool::CheckSettings settings;
  settings.filter = filter;
  return fyl_tool::CheckDefinitionFile("mem.fyl", text, settings);
}

// `text` with the edits of `fix` made, all on one line of it.
std::string Applied(const std::string& text, const fyl_tool::Fix& fix) {
  std::string out = text;
  for (auto edit = fix.edits.rbegin(); edit != fix.edits.rend(); ++edit) {
    EXPECT_EQ(edit->line, edit->endLine);
    size_t start = 0;
    for (int line = 1; line < edit->line; ++line) start = out.find('\n', start) + 1;
    out.replace(start + edit->column - 1, edit->endColumn - edit->column, edit->text);
  }
  return out;
}

TEST(TextFindingsTest, PaddingThatMakesANameTooLongIsRemovedByItsFix) {
  const std::string head = "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1\n[BINDINGS]\n";
  const std::string name62(62, 'N'), name63(63, 'N');
  const std::string item62 = "Line1." + std::string(44, 'x') + ".Boiler.Temp";
  ASSERT_EQ(item62.size(), 62u);
  struct Case {
    std::string line;    // the binding line
    std::string filter;  // that its binding name is to pass
    std::string kind;
    std::string fixed;  // the line once fixed; "" when no fix is safe
  };
  const Case cases[] = {
      // Blanks before "=": one is left when the name still fits with it.
      {name62 + "   = Boiler.Temp", name62, "binding-name-long",
       name62 + " = Boiler.Temp"},
      {name63 + " = Boiler.Temp", name63, "binding-name-long", name63 + "= Boiler.Temp"},
      {name62 + "\t\t= Boiler.Temp", name62, "binding-name-long",
       name62 + " = Boiler.Temp"},
      // A name too long of its own: no repair is the one meant.
      {std::string(64, 'N') + " = Boiler.Temp", "[ALL]", "binding-name-long", ""},
      // Blanks before the comma of an item, and at the line's end.
      {"ALL = " + item62 + "  , Boiler.Temp", "[ALL]", "item-long",
       "ALL = " + item62 + ", Boiler.Temp"},
      {"ALL = " + item62 + "  ", "[ALL]", "item-long", "ALL = " + item62},
      {"ALL = " + item62 + "xx", "[ALL]", "item-long", ""},
  };
  for (const Case& c : cases) {
    const std::string text = head + c.line + "\n";
    std::vector<Diagnostic> found = Check(text, c.filter);
    ASSERT_EQ(found.size(), 1u) << c.line;
    EXPECT_EQ(found[0].kind, c.kind) << c.line;
    if (c.fixed.empty()) {
      EXPECT_FALSE(found[0].fix.has_value()) << c.line;
      continue;
    }
    ASSERT_TRUE(found[0].fix.has_value()) << c.line;
    const std::string fixed = Applied(text, *found[0].fix);
    EXPECT_EQ(fixed, head + c.fixed + "\n");
    // The fixed line is read as written: the binding passes, the item binds.
    EXPECT_TRUE(Check(fixed, c.filter).empty()) << fixed;
  }
}

}  // namespace
