// The repairs that the findings on words carry: each applied to its file
// gives the text meant, and a check of that text no longer tells the kind.
// Findings whose repair would be a guess carry none.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "scratch_dir.h"

namespace {

using fyl_tool::Diagnostic;

// `text` with the edits applied, last first so that the earlier columns
// hold. A range that ends at column 1 of the line after takes the line end.
std::string Applied(const std::string& text, std::vector<fyl_tool::Edit> edits) {
  std::vector<size_t> starts = {0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  auto offset = [&](int line, int column) {
    const size_t start = static_cast<size_t>(line) - 1 < starts.size()
                             ? starts[static_cast<size_t>(line) - 1]
                             : text.size();
    return std::min(text.size(), start + static_cast<size_t>(column) - 1);
  };
  std::string fixed = text;
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    const size_t from = offset(it->line, it->column);
    const size_t to = offset(it->endLine, it->endColumn);
    fixed.replace(from, to - from, it->text);
  }
  return fixed;
}

std::vector<Diagnostic> Check(const std::string& text, const std::string& filter = "") {
  fyl_tool::CheckSettings settings;
  if (!filter.empty()) {
    settings.filter = filter;
    settings.filterGiven = true;
  }
  return fyl_tool::CheckDefinitionFile("mem.fyl", text, settings);
}

const Diagnostic* Find(const std::vector<Diagnostic>& found, const std::string& kind) {
  for (const Diagnostic& d : found) {
    if (d.kind == kind) return &d;
  }
  return nullptr;
}

struct FixCase {
  const char* kind;
  std::string text;
  std::string fixed;  // "" for a finding that carries no repair
};

const std::string kTemp = "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1  degC  Water  TT-101\n";

const FixCase kCases[] = {
    {"float-word", "A  FLAOT  ANALOG  TRUE  8  1\n[BINDINGS]\n",
     "A  FLOAT  ANALOG  TRUE  8  1\n[BINDINGS]\n"},
    {"float-word", "A  FLOAT.  ANALOG  TRUE  8  1\n[BINDINGS]\n",
     "A  FLOAT  ANALOG  TRUE  8  1\n[BINDINGS]\n"},
    {"float-word", "A  DOUBLE  ANALOG  TRUE  8  1\n[BINDINGS]\n", ""},
    {"flag-word", "A  BOOL  DIGITAL  OFF  1  0\n[BINDINGS]\n",
     "A  BOOL  DIGITAL  FALSE  1  0\n[BINDINGS]\n"},
    {"flag-word", "A  BOOL  DIGITAL  0  1  0\n[BINDINGS]\n",
     "A  BOOL  DIGITAL  FALSE  1  0\n[BINDINGS]\n"},
    {"foreign-comment", "; the boiler\n" + kTemp + "[BINDINGS]\n",
     "// the boiler\n" + kTemp + "[BINDINGS]\n"},
    {"foreign-comment", "  ! the boiler\n" + kTemp + "[BINDINGS]\n",
     "// the boiler\n" + kTemp + "[BINDINGS]\n"},
    {"foreign-comment", kTemp + "[BINDINGS]\n-- bound next\nPLANT = Boiler.Temp\n",
     kTemp + "[BINDINGS]\n// bound next\nPLANT = Boiler.Temp\n"},
    {"marker", kTemp + "[ BINDINGS ]\nPLANT = Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\n"},
    {"marker", kTemp + " [BINDINGS]\nPLANT = Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\n"},
    {"marker", kTemp + "[BINDING]\nPLANT = Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\n"},
    // With a bindings header further on, the lines between would change.
    {"marker", kTemp + "[Bindings]\n[BINDINGS]\n", ""},
    // With another form further on, which is meant is a guess.
    {"marker", "[Bindings]\n" + kTemp + "[ BINDINGS ]\nPLANT = Boiler.Temp\n", ""},
    {"header-repeated",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\n[BINDINGS]\nB = Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\nB = Boiler.Temp\n"},
    {"binding-separator", kTemp + "[BINDINGS]\nPLANT => Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\n"},
    {"binding-separator", kTemp + "[BINDINGS]\nPLANT == Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT = Boiler.Temp\n"},
    {"binding-separator", kTemp + "[BINDINGS]\nPLANT: Boiler.Temp\n",
     kTemp + "[BINDINGS]\nPLANT= Boiler.Temp\n"},
    {"fallback-near-miss",
     "Temp  FLOAT  ANALOG  TRUE  8  1\n" + kTemp +
         "[BINDINGS]\nPLANT = Line1.Boilr.Temp\n",
     "Temp  FLOAT  ANALOG  TRUE  8  1\n" + kTemp +
         "[BINDINGS]\nPLANT = Line1.Boiler.Temp\n"},
    // Written with a bracketed qualifier, the item is not the name bound.
    {"fallback-near-miss",
     "Temp  FLOAT  ANALOG  TRUE  8  1\n" + kTemp +
         "[BINDINGS]\nPLANT = Line1[2].Boilr.Temp\n",
     ""},
    // 'Pumq' is one letter from 'Pump' and from 'Puma': either is a guess.
    {"fallback-near-miss",
     "Flow  FLOAT  ANALOG  TRUE  8  1\nPump.Flow  FLOAT  ANALOG  TRUE  8  1\n"
     "Puma.Flow  FLOAT  ANALOG  TRUE  8  1\n[BINDINGS]\nPLANT = Line1.Pumq.Flow\n",
     ""},
    // A near miss of the whole name, and one of a shorter form that makes
    // another item of it.
    {"fallback-near-miss",
     "Temp  FLOAT  ANALOG  TRUE  8  1\n" + kTemp +
         "Lime1.Boilr.Temp  FLOAT  ANALOG  TRUE  8  1\n[BINDINGS]\nPLANT = "
         "Line1.Boilr.Temp\n",
     ""},
};

TEST(WordFixTest, EachRepairGivesTheTextMeant) {
  for (const FixCase& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " in\n" + c.text);
    const std::vector<Diagnostic> found = Check(c.text);
    const Diagnostic* d = Find(found, c.kind);
    ASSERT_NE(d, nullptr);
    if (c.fixed.empty()) {
      EXPECT_FALSE(d->fix.has_value());
      continue;
    }
    ASSERT_TRUE(d->fix.has_value());
    EXPECT_FALSE(d->fix->description.empty());
    for (const fyl_tool::Edit& edit : d->fix->edits) EXPECT_EQ(edit.file, "mem.fyl");
    const std::string fixed = Applied(c.text, d->fix->edits);
    EXPECT_EQ(fixed, c.fixed);
    EXPECT_EQ(Find(Check(fixed), c.kind), nullptr) << "after the repair:\n" << fixed;
  }
}

// Of a binding line with another separator, what it left of the first item
// is told with the separator, not as a missing comma or an unknown name.
TEST(WordFixTest, ASeparatorTakesInWhatItLeftOfTheFirstItem) {
  const std::vector<Diagnostic> found =
      Check(kTemp + "[BINDINGS]\nPLANT => Boiler.Temp, Boiler.Tmep\n");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, "binding-separator");
  EXPECT_EQ(found[1].kind, "unknown-name");
  EXPECT_EQ(found[1].location.column, 23);
}

// The quotes of an include path come off only where the path without them
// names a file.
TEST(WordFixTest, QuotesComeOffAnIncludePathThatIsFoundWithout) {
  char directory[4096];
  ASSERT_TRUE(fyl_test::MakeScratchDirectory("word_fix", directory, sizeof directory))
      << directory;
  const std::string dir = directory;
  std::ofstream(dir + "/base.fyl") << "Temp  FLOAT  ANALOG  TRUE  8  1\n[BINDINGS]\n";
  const std::string text =
      "[INCLUDE \"base.fyl\"]\n[INCLUDE \"other.fyl\"]\n[BINDINGS]\nB = Temp\n";
  // Beside it, as the reader joins a directory and a path.
#if defined(_WIN32)
  const std::string main = dir + "\\main.fyl";
#else
  const std::string main = dir + "/main.fyl";
#endif
  std::vector<const Diagnostic*> notFound;
  const std::vector<Diagnostic> found =
      fyl_tool::CheckDefinitionFile(main, text, fyl_tool::CheckSettings());
  for (const Diagnostic& d : found) {
    if (d.kind == "include-not-found") notFound.push_back(&d);
  }
  ASSERT_EQ(notFound.size(), 2u);
  EXPECT_FALSE(notFound[1]->fix.has_value());
  ASSERT_TRUE(notFound[0]->fix.has_value());
  const std::string fixed = Applied(text, notFound[0]->fix->edits);
  EXPECT_EQ(fixed, "[INCLUDE base.fyl]\n[INCLUDE \"other.fyl\"]\n[BINDINGS]\nB = Temp\n");
  size_t left = 0;
  for (const Diagnostic& d :
       fyl_tool::CheckDefinitionFile(main, fixed, fyl_tool::CheckSettings())) {
    left += d.kind == "include-not-found" || d.kind == "unknown-name" ? 1 : 0;
  }
  EXPECT_EQ(left, 1u);  // the other include, not found with or without quotes
  EXPECT_TRUE(fyl_test::RemoveScratchDirectory(directory));
}

}  // namespace
