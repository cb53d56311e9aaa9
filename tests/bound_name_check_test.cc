// The check of the bound names against what it stands for: a bound name is
// told unknown exactly when a lookup of it in the loaded table answers
// nothing (the check asks the table of defined places instead where it
// can), its suggestion is the one a comparison with every defined name of
// its form gives, and the findings come in reading order however many there
// are (the suggestions of many are searched on several threads).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/check_kinds.h"
#include "analysis/loaded_table.h"
#include "analysis/text_escape.h"

namespace {

using fyl_tool::Diagnostic;

// The items of the binding lines of `text`, in order (items without
// quotes, brackets or blanks).
std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  size_t at = text.find("[BINDINGS]\n");
  for (at = text.find('\n', at); at < text.size(); at = text.find('\n', at)) {
    const size_t end = std::min(text.find('\n', at + 1), text.size());
    const std::string line = text.substr(at + 1, end - at - 1);
    at = end;
    for (size_t p = line.find('=') + 1; p != 0 && p <= line.size();) {
      while (p < line.size() && line[p] == ' ') ++p;
      size_t comma = line.find(',', p);
      if (comma == std::string::npos) comma = line.size();
      if (comma > p) items.push_back(line.substr(p, comma - p));
      p = comma + 1;
    }
  }
  return items;
}

std::string Digits(const std::string& name) {
  std::string digits;
  for (char c : name) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// What the check must say of each item: nothing when the table answers it,
// else its unknown-name message, with the suggestion of a comparison with
// every name of a value type and of the item's form, for the item or one of
// its shorter forms; a name with an empty dotted part, which no lookup
// reaches as meant, is never offered.
std::vector<std::string> Expected(const std::string& text) {
  fyl_tool::LoadedTable table;
  EXPECT_EQ(table.LoadText("[ALL]", "mem.fyl", text, nullptr, {}), 1);
  std::vector<std::string> defined;
  fyl::DefinitionRow row;
  for (long long i = 0; table.RowAt(i, &row); ++i) {
    const std::string full = fyl_tool::FullName(row);
    const std::string name = full.substr(0, full.rfind('#'));
    bool emptyPart = !name.empty() && (name.front() == '.' || name.back() == '.' ||
                                       name.find("..") != std::string::npos);
    if (row.valueType[0] != '\0' && !emptyPart) defined.push_back(full);
  }
  std::vector<std::string> messages;
  for (const std::string& item : Items(text)) {
    const char *valueType, *text1, *text2, *text3;
    int precision;
    if (table.Find(item.c_str(), &valueType, &text1, &text2, &text3, &precision) == 1) {
      continue;
    }
    const size_t hash = item.rfind('#');
    const std::string name = item.substr(0, hash);
    const std::string variant = hash == std::string::npos ? "" : item.substr(hash);
    std::string suggestion;
    for (size_t cut = 0; cut != std::string::npos && suggestion.empty();) {
      // Only names of the item's form: a variant for a variant, a plain
      // name for a plain one, and the same numbers.
      const std::string form = name.substr(cut) + variant;
      std::vector<std::string> alike;
      for (const std::string& candidate : defined) {
        if ((candidate.find('#') == std::string::npos) ==
                (form.find('#') == std::string::npos) &&
            Digits(candidate) == Digits(form))
          alike.push_back(candidate);
      }
      std::string close = fyl_tool::Closest(form, alike);
      if (!close.empty()) suggestion = name.substr(0, cut) + close;
      const size_t dot = name.find('.', cut);
      cut = dot == std::string::npos ? dot : dot + 1;
    }
    messages.push_back("bound name " + fyl_tool::Quote(item) +
                       " is defined nowhere in the load, nor is any of its shorter "
                       "forms, so a lookup of it answers nothing" +
                       (suggestion.empty()
                            ? ""
                            : "; did you mean " + fyl_tool::Quote(suggestion) + "?"));
  }
  return messages;
}

std::vector<std::string> Told(const std::string& text) {
  std::vector<std::string> messages;
  for (const Diagnostic& d :
       fyl_tool::CheckDefinitionFile("mem.fyl", text, fyl_tool::CheckSettings())) {
    if (d.kind == "unknown-name") messages.push_back(d.message);
  }
  return messages;
}

TEST(BoundNameCheckTest, TellsWhatALookupDoesNotAnswer) {
  const std::vector<std::string> cases = {
      // Defined, a slip, defined nowhere.
      "Pump.Flow  FLOAT\n[BINDINGS]\nB = Pump.Flow, Pump.Flw, Mixer.Speed\n",
      // A name only: a row without a value type, which lookups pass over,
      // before and after a definition with one.
      "Pump.Flow\nTank.Level  INT\nTank.Level\nValve.Pos\nValve.Pos  BOOL\n"
      "[BINDINGS]\nB = Pump.Flow, Tank.Level, Valve.Pos, Pump.Flaw\n",
      // Variants, which a lookup never drops, and '#' inside a name, which
      // the lookup splits at the last one.
      "Pump.Flow#raw  FLOAT\nA#b#c  INT\nA#b  INT\n[BINDINGS]\n"
      "B = Pump.Flow#raw, Pump.Flow#eu, Pump.Flow, A#b#c, A#b, A#b#d, A\n",
      // Shorter forms: a lookup drops leading components.
      "Flow  FLOAT\nLine3.Pump.Temp  INT\n[BINDINGS]\n"
      "B = X.Y.Flow, Site1.Line3.Pump.Temp, Site1.Line3.Pump.Tmp, Y.Flw\n",
      // Names with a stray dot: a suggestion never adds it.
      ".Pump.Flow  FLOAT\nTank.Level.  INT\nMixer..Speed#raw  INT\nTank.Levels  INT\n"
      "[BINDINGS]\nB = Line1.Pump.Flow, Tank.Level, Mixer.Speed#raw, Tank.Levl\n",
      // Names and variants at the columns' widths.
      std::string(63, 'n') + "  INT\n" + std::string(40, 'm') + "#" +
          std::string(30, 'v') + "  INT\n[BINDINGS]\nB = " + std::string(63, 'n') + ", " +
          std::string(62, 'n') + ", " + std::string(40, 'm') + "#" +
          std::string(22, 'v') + "\n",
  };
  for (const std::string& text : cases) EXPECT_EQ(Told(text), Expected(text)) << text;
}

// A name that a lookup answers only with a shorter form is told when the
// form it passed over last is a slip of a defined name, and only then.
TEST(BoundNameCheckTest, TellsAFallBackPastANearMissOnly) {
  struct Case {
    std::string text;
    std::string meant;  // the suggestion, "" when nothing is to be told
  };
  const Case cases[] = {
      {"Temp  FLOAT\nBoiler.Temp  FLOAT\n[BINDINGS]\nB = Line1.Boilr.Temp\n",
       "Line1.Boiler.Temp"},
      {"Temp  FLOAT\nLine1.Boiler.Temp  FLOAT\n[BINDINGS]\nB = Line1.Boilr.Temp\n",
       "Line1.Boiler.Temp"},
      {"Temp#raw  INT\nBoiler.Temp#raw  INT\n[BINDINGS]\nB = Boilr.Temp#raw\n",
       "Boiler.Temp#raw"},
      // Another instance, not a slip: the numbers differ.
      {"Pump.Flow  FLOAT\nLine2.Pump.Flow  FLOAT\n[BINDINGS]\nB = Line1.Pump.Flow\n", ""},
      // A part of a letter or two is a name of its own.
      {"Level  FLOAT\nTank.A.Level  FLOAT\n[BINDINGS]\nB = Tank.B.Level\n", ""},
      // A plain name is no near miss of a variant, nor the reverse.
      {"Temp#raw  INT\nBoiler.Temp  FLOAT\n[BINDINGS]\nB = Boilr.Temp#raw\n", ""},
      // Farther than a slip, or without a value type, which lookups pass over.
      {"Temp  FLOAT\nBoiler.Temp  FLOAT\n[BINDINGS]\nB = Mixer.Temp\n", ""},
      {"Temp  FLOAT\nBoiler.Temp\n[BINDINGS]\nB = Boilr.Temp\n", ""},
      // Answered as it stands.
      {"Temp  FLOAT\nBoilr.Temp  FLOAT\nBoiler.Temp  FLOAT\n[BINDINGS]\nB = Boilr.Temp\n",
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> told;
    for (const Diagnostic& d :
         fyl_tool::CheckDefinitionFile("mem.fyl", c.text, fyl_tool::CheckSettings())) {
      EXPECT_NE(d.kind, "unknown-name") << c.text;
      if (d.kind == "fallback-near-miss") told.push_back(d.message);
    }
    if (c.meant.empty()) {
      EXPECT_TRUE(told.empty()) << c.text;
    } else {
      ASSERT_EQ(told.size(), 1u) << c.text;
      EXPECT_NE(told[0].find("; did you mean " + fyl_tool::Quote(c.meant) + "?"),
                std::string::npos)
          << told[0];
    }
  }
}

TEST(BoundNameCheckTest, ManyUnknownNamesAreToldInOrderWithTheirSuggestions) {
  std::mt19937 random(7);
  std::string text;
  std::vector<std::string> names;
  // Enough names for the index to be made on a thread of its own.
  for (int i = 0; i < 2500; ++i) {
    names.push_back("Site" + std::to_string(i % 13) + ".Pump" + std::to_string(i % 211) +
                    (i % 2 == 0 ? ".Flow" : ".Temp"));
    text += names.back() + "  FLOAT\n";
  }
  text += "[BINDINGS]\n";
  // Of 200 items, four in five unknown: a slip (a byte changed, dropped or
  // two swapped), or a name far from all.
  for (int line = 0; line < 20; ++line) {
    text += "B" + std::to_string(line % 3) + " = ";
    for (int k = 0; k < 10; ++k) {
      std::string item = names[random() % names.size()];
      const size_t at = random() % (item.size() - 1);
      switch (random() % 5) {
        case 0:
          break;
        case 1:
          item[at] = item[at] == 'q' ? 'z' : 'q';
          break;
        case 2:
          item.erase(at, 1);
          break;
        case 3:
          std::swap(item[at], item[at + 1]);
          break;
        default:
          item = "Hall" + std::to_string(k) + ".Crane.Noise";
          break;
      }
      text += (k == 0 ? "" : ", ") + item;
    }
    text += "\n";
  }
  const std::vector<std::string> expected = Expected(text);
  ASSERT_GT(expected.size(), 128u);
  EXPECT_EQ(Told(text), expected);
}

}  // namespace
