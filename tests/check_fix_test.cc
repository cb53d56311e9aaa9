// `fyl check --fix` as a person runs it, in a scratch copy of the files: a
// fixed file loads as the finding's message said it was meant, and checks
// clean of what was fixed; every fixture of tests/fixtures/check/ whose
// findings have fixes is fixed so; --fix --diff shows the same change and
// writes nothing; a file that cannot be rewritten fails the call.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using fyl_test::RunTool;
using fyl_test::ToolRun;

// The findings of `fyl check --format json` that have a fix: kind, file,
// line and message of each (a fix on the line moves the columns after it;
// two items of a line may get the same message, one fixable and one not).
using Place = std::tuple<std::string, std::string, int, std::string>;
std::multiset<Place> Fixable(const std::string& directory, const std::string& file,
                             std::multiset<Place>* all = nullptr) {
  ToolRun run = RunTool(directory, {"check", "--format", "json", file});
  std::multiset<Place> fixable;
  Json findings = Json::parse(run.out, nullptr, false);
  EXPECT_TRUE(findings.is_array()) << file << ": " << run.out << run.err;
  if (!findings.is_array()) return fixable;
  for (const Json& d : findings) {
    Place place{d["kind"], d["file"], d["line"], d["message"]};
    if (all != nullptr) all->insert(place);
    if (d.contains("fix")) fixable.insert(place);
  }
  return fixable;
}

std::string Dump(const std::string& directory, const std::string& file,
                 const std::string& filter) {
  return RunTool(directory, {"dump", "--filter", filter, file}).out;
}

// Each fixable kind, in a file of its own: what the fixed file's table
// holds (a row of `fyl dump`, tab-separated) or no longer holds, as the
// message says was meant.
TEST(CheckFix, TheFixedFileLoadsAsTheMessageSaid) {
  struct Case {
    const char* kind;
    std::map<std::string, std::string> files;  // plant.fyl is checked
    std::string filter;
    std::vector<std::string> rows;    // rows the fixed table has
    std::vector<std::string> absent;  // the starts of rows it has not
    std::string fixed;                // a line of plant.fyl once fixed
    std::string answer;               // a lookup's answer, as `fyl lookup` says it
  };
  const std::string kHeader = "[BINDINGS]\n";
  const std::string kTemp = "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1  degC  T  TT-1\n";
  const Case cases[] = {
      {"flag-case",
       {{"plant.fyl",
         "Burner.State  BOOL  DIGITAL  false  1  0  -  On  XS-1\n" + kHeader}},
       "[ALL]",
       {"Burner.State\t\tBOOL\tDIGITAL\t1\t-1\t-1\t1\t-\tOn\tXS-1"},
       {},
       "Burner.State  BOOL  DIGITAL  FALSE  1  0  -  On  XS-1",
       ""},
      {"float-case",
       {{"plant.fyl",
         "Boiler.Temp  Float  ANALOG  TRUE  8  2  degC  T  TT-1\n" + kHeader}},
       "[ALL]",
       {"Boiler.Temp\t\tFLOAT\tANALOG\t8\t2\t-1\t0\tdegC\tT\tTT-1"},
       {},
       "Boiler.Temp  FLOAT  ANALOG  TRUE  8  2  degC  T  TT-1",
       ""},
      {"foreign-comment",
       {{"plant.fyl", "; the boiler\n" + kTemp + kHeader}},
       "[ALL]",
       {"Boiler.Temp\t"},
       {";\t"},
       "// the boiler",
       ""},
      {"foreign-comment",
       {{"plant.fyl",
         kTemp + kHeader + "  -- the bindings\nPLANT = Line1.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {},
       "// the bindings",
       ""},
      {"indented-comment",
       {{"plant.fyl", kTemp + "  // the pump\n" + kHeader}},
       "[ALL]",
       {"Boiler.Temp\t"},
       {"//\t"},
       "// the pump",
       ""},
      {"defines-nothing",
       {{"plant.fyl", kTemp + "    # the pump\n" + kHeader}},
       "[ALL]",
       {"Boiler.Temp\t"},
       {},
       "# the pump",
       ""},
      {"binding-name-space",
       {{"plant.fyl", kTemp + kHeader + "  PLANT = Line1.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {},
       "PLANT = Line1.Boiler.Temp",
       ""},
      {"item-missing-comma",
       {{"plant.fyl", kTemp + "Pump.Flow  FLOAT  ANALOG  TRUE  8  1  m3/h  F  FT-1\n" +
                          kHeader + "PLANT = Line1.Boiler.Temp Line1.Pump.Flow\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t", "Line1.Pump.Flow\t\t\t\t8\t2\t0\t"},
       {"Line1.Boiler.Temp Line1.Pump.Flow\t"},
       "PLANT = Line1.Boiler.Temp, Line1.Pump.Flow",
       ""},
      {"header-trailing-text",
       {{"plant.fyl", kTemp + "[BINDINGS]  PLANT = Line1.Boiler.Temp\r\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {},
       "[BINDINGS]\r\nPLANT = Line1.Boiler.Temp\r",
       ""},
      {"unknown-name",
       {{"plant.fyl", kTemp + kHeader + "PLANT = Line1.Boiler.Tmep\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {"Line1.Boiler.Tmep\t"},
       "PLANT = Line1.Boiler.Temp",
       ""},
      {"bad-switch",
       {{"plant.fyl",
         kTemp + kHeader +
             "// fyl-check: allow item-qoted\nPLANT = Line1.Boiler.Temp, \"Spare\"\n"}},
       "[ALL]",
       {},
       {},
       "// fyl-check: allow item-quoted",
       ""},
      {"float-word",
       {{"plant.fyl",
         "Boiler.Temp  FLAOT  ANALOG  TRUE  8  2  degC  T  TT-1\n" + kHeader}},
       "[ALL]",
       {"Boiler.Temp\t\tFLOAT\tANALOG\t8\t2\t-1\t0\tdegC\tT\tTT-1"},
       {},
       "Boiler.Temp  FLOAT  ANALOG  TRUE  8  2  degC  T  TT-1",
       ""},
      {"flag-word",
       {{"plant.fyl", "Burner.State  BOOL  DIGITAL  OFF  1  0  -  On  XS-1\n" + kHeader}},
       "[ALL]",
       {"Burner.State\t\tBOOL\tDIGITAL\t1\t-1\t-1\t1\t-\tOn\tXS-1"},
       {},
       "Burner.State  BOOL  DIGITAL  FALSE  1  0  -  On  XS-1",
       ""},
      {"binding-separator",
       {{"plant.fyl", kTemp + kHeader + "PLANT => Line1.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {"> Line1.Boiler.Temp\t"},
       "PLANT = Line1.Boiler.Temp",
       ""},
      {"header-repeated",
       {{"plant.fyl", kTemp + kHeader + "PLANT = Line1.Boiler.Temp\n" + kHeader +
                          "PLANT = Line2.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t", "Line2.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {},
       "PLANT = Line1.Boiler.Temp\nPLANT = Line2.Boiler.Temp",
       ""},
      {"marker",
       {{"plant.fyl", kTemp + "[Bindings]\nPLANT = Line1.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {"PLANT\t"},
       "[BINDINGS]",
       ""},
      // Padding that the loader counts: without it, the binding passes the
      // filter and the item is bound.
      {"binding-name-long",
       {{"plant.fyl",
         kTemp + kHeader + std::string(62, 'P') + "    = Line1.Boiler.Temp\n"}},
       std::string(62, 'P'),
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {},
       std::string(62, 'P') + " = Line1.Boiler.Temp",
       ""},
      {"item-long",
       {{"plant.fyl", kTemp + kHeader +
                          "PLANT = Line1.Boiler_house_north.Section_measurements.Drum."
                          "Boiler.Temp  , Line1.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler_house_north.Section_measurements.Drum.Boiler."
        "Temp\t\t\t\t8\t2\t0\t"},
       {},
       "PLANT = Line1.Boiler_house_north.Section_measurements.Drum.Boiler.Temp, "
       "Line1.Boiler.Temp",
       ""},
      // Answered by the generic row before, by the one one letter away after.
      {"fallback-near-miss",
       {{"plant.fyl", "Temp  FLOAT  ANALOG  TRUE  8  3  degC  G  T-0\n" + kTemp +
                          kHeader + "PLANT = Line1.Boilr.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {"Line1.Boilr.Temp\t"},
       "PLANT = Line1.Boiler.Temp",
       "Line1.Boiler.Temp: FLOAT \"degC\" \"T\" \"TT-1\" precision 1"},
      {"include-not-found",
       {{"plant.fyl", "[INCLUDE \"parts/pump.fyl\"]\n" + kHeader},
        {"parts/pump.fyl",
         "Pump.Flow  FLOAT  ANALOG  TRUE  8  1  m3/h  F  FT-1\n" + kHeader}},
       "[ALL]",
       {"Pump.Flow\t\tFLOAT\tANALOG\t8\t1\t-1\t0\tm3/h\tF\tFT-1"},
       {},
       "[INCLUDE parts/pump.fyl]",
       ""},
      {"unused-switch",
       {{"plant.fyl",
         kTemp + kHeader +
             "// fyl-check: allow item-quoted\nPLANT = Line1.Boiler.Temp\n"}},
       "PLANT",
       {"Line1.Boiler.Temp\t\t\t\t8\t2\t0\t"},
       {},
       "[BINDINGS]\nPLANT = Line1.Boiler.Temp",
       ""},
      // In an included file: the fix edits that file, through its path.
      {"float-case",
       {{"plant.fyl", "[INCLUDE parts/pump.fyl]\n" + kHeader},
        {"parts/pump.fyl",
         "Pump.Flow  float  ANALOG  TRUE  8  1  m3/h  F  FT-1\n" + kHeader}},
       "[ALL]",
       {"Pump.Flow\t\tFLOAT\tANALOG\t8\t1\t-1\t0\tm3/h\tF\tFT-1"},
       {},
       "[INCLUDE parts/pump.fyl]",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " in " + c.files.begin()->second);
    fyl_test::TempDir scratch;
    fs::create_directory(fs::path(scratch.path()) / "parts");
    for (const auto& file : c.files) scratch.Write(file.first, file.second);
    std::multiset<Place> fixable = Fixable(scratch.path(), "plant.fyl");
    bool found = false;
    for (const Place& place : fixable) found = found || std::get<0>(place) == c.kind;
    ASSERT_TRUE(found) << "no fixable " << c.kind;

    ToolRun run = RunTool(scratch.path(), {"check", "--fix", "plant.fyl"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    std::multiset<Place> left;
    Fixable(scratch.path(), "plant.fyl", &left);
    EXPECT_TRUE(left.empty()) << run.out;
    std::string text = fyl_test::ReadAll(scratch.PathOf("plant.fyl"));
    EXPECT_NE(text.find(c.fixed + "\n"), std::string::npos) << text;
    std::string table = Dump(scratch.path(), "plant.fyl", c.filter);
    for (const std::string& row : c.rows) {
      EXPECT_NE(table.find("\n" + row), std::string::npos) << row << " in\n" << table;
    }
    for (const std::string& row : c.absent) {
      EXPECT_EQ(table.find("\n" + row), std::string::npos) << row << " in\n" << table;
    }
    if (!c.answer.empty()) {
      const std::string key = c.answer.substr(0, c.answer.find(':'));
      ToolRun lookup =
          RunTool(scratch.path(), {"lookup", "--filter", c.filter, "plant.fyl", key});
      EXPECT_EQ(lookup.out, c.answer + "\n") << lookup.err;
    }
    // Every file is told of once, with the findings fixed in it.
    for (const auto& file : c.files) {
      std::string after = fyl_test::ReadAll(scratch.PathOf(file.first));
      std::string told = "fixed 1 finding in " + file.first + "\n";
      EXPECT_EQ(run.err.find(told) != std::string::npos, after != file.second) << run.err;
    }
  }
}

// Every fixture of a kind: a copy of the fixtures fixed, then checked again,
// has none of the findings fixed left, and no fix left to apply. A fix that
// overlaps another is taken by a next run.
TEST(CheckFix, EveryFixtureChecksCleanOfWhatWasFixed) {
  const fs::path fixtures = fs::path(FYL_SOURCE_DIR) / "tests/fixtures/check";
  int fixed = 0;
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".fyl") continue;
    const std::string name = entry.path().filename().string();
    std::multiset<Place> before;
    std::multiset<Place> fixable = Fixable(fixtures.string(), name, &before);
    if (fixable.empty()) continue;
    SCOPED_TRACE(name);
    ++fixed;
    fyl_test::TempDir scratch;
    fs::copy(fixtures, scratch.path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (int run = 0; run < 3 && !Fixable(scratch.path(), name).empty(); ++run) {
      ToolRun fix = RunTool(scratch.path(), {"check", "--fix", name});
      EXPECT_NE(fix.status, 2) << fix.err;
    }
    std::multiset<Place> all;
    EXPECT_TRUE(Fixable(scratch.path(), name, &all).empty());
    for (const Place& place : fixable) {
      EXPECT_LE(all.count(place), before.count(place) - fixable.count(place))
          << std::get<0>(place) << " at " << std::get<1>(place) << ":"
          << std::get<2>(place);
    }
  }
  EXPECT_GT(fixed, 0);
}

// --fix --diff: the change as a unified diff, the same --fix then makes;
// nothing is written, and the exit status says whether there is a fix.
TEST(CheckFix, DiffShowsTheFixesAndWritesNothing) {
  fyl_test::TempDir scratch;
  const std::string text =
      "Burner.State  BOOL  DIGITAL  false  1  0  -  On  XS-1\n"
      "[BINDINGS]\n";
  scratch.Write("plant.fyl", text);
  scratch.Write("clean.fyl", "[BINDINGS]\n");
  ToolRun diff = RunTool(scratch.path(), {"check", "--fix", "--diff", "plant.fyl"});
  EXPECT_EQ(diff.status, 1);
  const std::string hunk =
      "@@ -1,2 +1,2 @@\n"
      "-Burner.State  BOOL  DIGITAL  false  1  0  -  On  XS-1\n"
      "+Burner.State  BOOL  DIGITAL  FALSE  1  0  -  On  XS-1\n"
      " [BINDINGS]\n";
  EXPECT_EQ(diff.out, "--- plant.fyl\n+++ plant.fyl\n" + hunk);
  EXPECT_EQ(diff.err, "would fix 1 finding in 1 file\n");
  EXPECT_EQ(fyl_test::ReadAll(scratch.PathOf("plant.fyl")), text);
  ToolRun none = RunTool(scratch.path(), {"check", "--fix", "--diff", "clean.fyl"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  ToolRun missing = RunTool(scratch.path(), {"check", "--fix", "--diff", "missing.fyl"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  // Standard input is shown, never written.
  ToolRun input = RunTool(fyl_test::ToolCall{scratch.path(),
                                             {"check", "--fix", "--diff", "-"},
                                             scratch.PathOf("plant.fyl"),
                                             {}});
  EXPECT_EQ(input.status, 1);
  EXPECT_EQ(input.out, "--- <stdin>\n+++ <stdin>\n" + hunk);
}

// What is left after the fixes is reported, in the format asked for, and
// sets the exit status; the fixes are said on standard error, so that JSON
// and SARIF stay whole.
TEST(CheckFix, ReportsWhatRemains) {
  fyl_test::TempDir scratch;
  scratch.Write("plant.fyl",
                "Burner.State  BOOL  DIGITAL  false  1  0  -  On  XS-1\n"
                "Boiler.Level\n"
                "[BINDINGS]\n");
  ToolRun run =
      RunTool(scratch.path(), {"check", "--fix", "--format", "json", "plant.fyl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "fixed 1 finding in plant.fyl\n");
  Json left = Json::parse(run.out);
  ASSERT_EQ(left.size(), 1u) << run.out;
  EXPECT_EQ(left[0]["kind"], "name-only");
}

TEST(CheckFix, WrongCallsAndFilesThatCannotBeRewritten) {
  fyl_test::TempDir scratch;
  const std::string text =
      "Boiler.Temp  Float  ANALOG  TRUE  8  1  degC  T  TT-1\n[BINDINGS]\n";
  std::string path = scratch.Write("plant.fyl", text);
  ToolRun diff = RunTool(scratch.path(), {"check", "--diff", "plant.fyl"});
  EXPECT_EQ(diff.status, 2);
  EXPECT_EQ(diff.err,
            "fyl: --diff shows what --fix does\nTry 'fyl check --help' for more "
            "information.\n");
  ToolRun input = RunTool(scratch.path(), {"check", "--fix", "-"});
  EXPECT_EQ(input.status, 2);
  EXPECT_NE(input.err.find("--fix cannot rewrite standard input"), std::string::npos);
  // Read-only, as an editor sees it: refused, even for root; the finding
  // stays reported.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  ToolRun readOnly = RunTool(scratch.path(), {"check", "--fix", "plant.fyl"});
  EXPECT_EQ(readOnly.status, 2);
  EXPECT_EQ(readOnly.err, "fyl: plant.fyl: cannot be fixed: it is read-only\n");
  EXPECT_NE(readOnly.out.find("[float-case]"), std::string::npos);
  fs::permissions(path, fs::perms::owner_all);
  EXPECT_EQ(fyl_test::ReadAll(path), text);
}

}  // namespace
