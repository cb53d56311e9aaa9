// unused-switch: an 'allow' switch that silences nothing, whatever the call's
// levels; and its fix, applied to the file, leaves a file whose switches all
// silence something and whose other reports are as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/check.h"

namespace {

using fyl_tool::CheckDefinitionFile;
using fyl_tool::CheckSettings;
using fyl_tool::Diagnostic;

// The offset of (line, column) in `text`, columns in bytes from 1.
size_t Offset(const std::string& text, int line, int column) {
  size_t at = 0;
  for (int n = 1; n < line; ++n) at = text.find('\n', at) + 1;
  return at + static_cast<size_t>(column - 1);
}

// The edits of every fix, applied from the last to the first.
std::string Fixed(std::string text, const std::vector<Diagnostic>& found) {
  std::vector<fyl_tool::Edit> edits;
  for (const Diagnostic& d : found) {
    if (d.fix) edits.insert(edits.end(), d.fix->edits.begin(), d.fix->edits.end());
  }
  std::sort(edits.begin(), edits.end(),
            [](const fyl_tool::Edit& a, const fyl_tool::Edit& b) {
              return std::make_pair(a.line, a.column) > std::make_pair(b.line, b.column);
            });
  for (const fyl_tool::Edit& e : edits) {
    // The end is exclusive, so equal start and end insert, and an empty text deletes.
    size_t start = Offset(text, e.line, e.column);
    size_t end = Offset(text, e.endLine, e.endColumn);
    text.replace(start, end - start, e.text);
  }
  return text;
}

// Order and repeats are kept, so a comparison also catches a kind reported twice or out of turn.
std::vector<std::string> Kinds(const std::vector<Diagnostic>& found) {
  std::vector<std::string> kinds;
  for (const Diagnostic& d : found) kinds.push_back(d.kind);
  return kinds;
}

// The second row's "False" is what gives the one flag-case report; the "TRUE" of the first row
// gives none. Cases that use these rows without allowing flag-case must therefore expect it.
const std::string kDefinitions =
    "Boiler.Temp   FLOAT  ANALOG   TRUE   8  1  degC  T  TT-101\n"
    "Burner.State  BOOL   DIGITAL  False  1  0  -     B  XS-110\n";

TEST(UnusedSwitch, ItsFixLeavesOnlySwitchesThatSilenceSomething) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> kinds;  // reported, in order
    std::string fixed;
  };
  // The quoted "Spare" gives the item-quoted report. The header line with its line end is 11
  // characters, so substr(11) below leaves just the PLANT line, letting a case put a switch
  // between the two.
  const std::string bindings = "[BINDINGS]\nPLANT = Boiler.Temp, \"Spare\"\n";
  // A switch with no kind left in use loses its whole line, reason included. Otherwise just the
  // unused name goes: "float-case, flag-case -- as written" becomes "flag-case -- as written". Of
  // a kind named twice, one mention stays. A name that is no kind is kept, so its bad-switch
  // report survives the fix.
  const Case cases[] = {
      {"a file's switch of a kind the file lacks",
       "// fyl-check: allow item-long -- none is\n" + kDefinitions + bindings,
       {"unused-switch", "flag-case", "item-quoted"},
       kDefinitions + bindings},
      {"a line's switch above a line without the kind",
       "// fyl-check: allow flag-case\n// x\nBoiler.Temp   FLOAT  ANALOG   TRUE   8  1  "
       "degC  T  TT-101\n[BINDINGS]\n",
       {"unused-switch"},
       "// x\nBoiler.Temp   FLOAT  ANALOG   TRUE   8  1  degC  T  TT-101\n[BINDINGS]\n"},
      {"one kind of two",
       "Boiler.Temp   FLOAT  ANALOG   TRUE   8  1  degC  T  TT-101\n"
       "// fyl-check: allow float-case, flag-case -- as written\n"
       "Burner.State  BOOL   DIGITAL  False  1  0  -     B  XS-110\n" +
           bindings,
       {"unused-switch", "item-quoted"},
       "Boiler.Temp   FLOAT  ANALOG   TRUE   8  1  degC  T  TT-101\n"
       "// fyl-check: allow flag-case -- as written\n"
       "Burner.State  BOOL   DIGITAL  False  1  0  -     B  XS-110\n" +
           bindings},
      {"a kind named twice",
       kDefinitions + "[BINDINGS]\n// fyl-check: allow item-quoted,item-quoted\n" +
           bindings.substr(11),
       {"flag-case", "unused-switch"},
       kDefinitions + "[BINDINGS]\n// fyl-check: allow item-quoted\n" +
           bindings.substr(11)},
      {"the last line, without a line end",
       kDefinitions + "[BINDINGS]\n// fyl-check: allow item-quoted",
       {"flag-case", "unused-switch"},
       kDefinitions + "[BINDINGS]\n"},
      {"an unknown kind stays, for bad-switch to tell",
       kDefinitions + bindings +
           "// fyl-check: allow item-qoted, unknown-name\nX = Boiler.Temp\n",
       {"flag-case", "item-quoted", "bad-switch", "unused-switch"},
       kDefinitions + bindings + "// fyl-check: allow item-qoted\nX = Boiler.Temp\n"},
      {"a switch of unused-switch itself is never reported",
       "// fyl-check: allow unused-switch\n" + kDefinitions + "[BINDINGS]\n",
       {"flag-case"},
       "// fyl-check: allow unused-switch\n" + kDefinitions + "[BINDINGS]\n"},
      {"deny and enable are not judged",
       "// fyl-check: deny item-long\n// fyl-check: enable include-override\n" +
           kDefinitions + "[BINDINGS]\n",
       {"flag-case"},
       "// fyl-check: deny item-long\n// fyl-check: enable include-override\n" +
           kDefinitions + "[BINDINGS]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Default settings here and in the second check below, so a difference between the two results
    // comes from the fix alone.
    std::vector<Diagnostic> found =
        CheckDefinitionFile("switches.fyl", std::string_view(c.text), CheckSettings());
    EXPECT_EQ(Kinds(found), c.kinds);
    // Only the switches' fixes: the others' are tested with their kinds.
    std::vector<Diagnostic> switches;
    // Fixed applies every fix it is given, and one for flag-case or item-quoted would change rows
    // that `fixed` expects untouched.
    for (const Diagnostic& d : found) {
      if (d.kind == "unused-switch") switches.push_back(d);
    }
    std::string fixed = Fixed(c.text, switches);
    EXPECT_EQ(fixed, c.fixed);
    // What the second check must report: the same kinds in the same order, less unused-switch. For
    // "one kind of two" that is item-quoted alone.
    std::vector<std::string> left;
    for (const std::string& kind : c.kinds) {
      if (kind != "unused-switch") left.push_back(kind);
    }
    // Checking the fixed text again shows that the fix took neither too little nor too much. Had
    // it also dropped flag-case from the switch in "one kind of two", the "False" there would now
    // be reported.
    EXPECT_EQ(Kinds(CheckDefinitionFile("switches.fyl", std::string_view(fixed),
                                        CheckSettings())),
              left);
  }
}

// Whether a switch silences something does not hang on the call's levels:
// a kind the command line allows too, or one off unless enabled, is still
// found, and the switch that allows it is in use.
TEST(UnusedSwitch, DoesNotHangOnTheCallsLevels) {
  // The switch covers the "False" in the second row, so it is in use.
  const std::string text =
      "// fyl-check: allow flag-case\n" + kDefinitions + "[BINDINGS]\n";
  CheckSettings settings;
  // With the kind off as well, an empty result means two things: flag-case is not reported, and
  // its switch is not taken for unused. A check that skipped kinds that are off would report the
  // switch here.
  settings.levels["flag-case"] = fyl_tool::Level::kOff;
  EXPECT_EQ(Kinds(CheckDefinitionFile("switches.fyl", std::string_view(text), settings)),
            std::vector<std::string>());
  // flag-case stays off from above, which the next text needs: its switch allows item-long, so
  // nothing in it silences the "False".
  settings.levels["unused-switch"] = fyl_tool::Level::kOff;
  const std::string unused =
      "// fyl-check: allow item-long\n" + kDefinitions + "[BINDINGS]\n";
  // The item-long switch is unused, as in the first case of the test above; turning unused-switch
  // off is what keeps the result empty.
  EXPECT_EQ(
      Kinds(CheckDefinitionFile("switches.fyl", std::string_view(unused), settings)),
      std::vector<std::string>());
}

}  // namespace
