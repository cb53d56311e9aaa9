// The project file of `fyl check` and the language server: its globs, what a
// file of it sets for a checked file, each fault in it with its place, and
// the walk up from a checked file to the nearest one.

#include "analysis/project_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/path_glob.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using fyl_tool::ConfigError;
using fyl_tool::Level;
using fyl_tool::ProjectConfig;

TEST(PathGlob, MatchesAsRuffAndGitignoreDo) {
  struct Case {
    const char* glob;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      // No slash: the file's name, in any folder.
      {"*.fyl", "plant.fyl", true},
      {"*.fyl", "legacy/old/plant.fyl", true},
      {"*.fyl", "plant.fyl.bak", false},
      {"plant.fyl", "lines/plant.fyl", true},
      {"p?ant.fyl", "plant.fyl", true},
      {"p?ant.fyl", "pant.fyl", false},
      {"caf?.fyl", "caf\xC3\xA9.fyl", true},  // one character of two bytes
      {"*", "a/b", true},
      // With a slash: the path from the project file's folder.
      {"legacy/**", "legacy/a.fyl", true},
      {"legacy/**", "legacy/old/deep/a.fyl", true},
      {"legacy/**", "new/legacy/a.fyl", false},
      {"legacy/**", "legacyx/a.fyl", false},
      {"legacy/*.fyl", "legacy/a.fyl", true},
      {"legacy/*.fyl", "legacy/old/a.fyl", false},
      {"**/old.fyl", "old.fyl", true},
      {"**/old.fyl", "a/b/old.fyl", true},
      {"plants/**/old.fyl", "plants/old.fyl", true},
      {"plants/**/old.fyl", "plants/x/y/old.fyl", true},
      {"plants/**/old.fyl", "plants/x/y/new.fyl", false},
      {"a*/b", "abc/b", true},
      {"a*/b", "a/c/b", false},  // a star stays within its part
      // Anchored to the project file's folder.
      {"./old.fyl", "old.fyl", true},
      {"./old.fyl", "lines/old.fyl", false},
      {"/lines/*.fyl", "lines/a.fyl", true},
      // Letters as written.
      {"*.FYL", "plant.fyl", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fyl_tool::GlobMatches(c.glob, c.path), c.matches)
        << c.glob << " against " << c.path;
  }
}

// Writes `text` as a project file in `scratch` and reads it.
bool Read(const fyl_test::TempDir& scratch, const std::string& text,
          ProjectConfig* config, ConfigError* error) {
  std::string path = scratch.Write("fyl.toml", text);
  return fyl_tool::ReadProjectConfig(path, "fyl.toml", config, error);
}

TEST(ProjectConfig, LaterTablesOutweighEarlierOnesForTheFilesTheyMatch) {
  fyl_test::TempDir scratch;
  ProjectConfig config;
  ConfigError error;
  ASSERT_TRUE(Read(scratch,
                   "[check]\n"
                   "filter = [\"PLANT\", \"SERVICE\"]\n"
                   "allow = [\"flag-case\"]\n"
                   "enable = [\"include-override\"]\n"
                   "\n"
                   "[[check.per-path]]\n"
                   "glob = \"legacy/**\"\n"
                   "deny = [\"flag-case\", \"item-quoted\"]\n"
                   "filter = \"OLD\"\n"
                   "\n"
                   "[[check.per-path]]\n"
                   "glob = [\"legacy/kept/*.fyl\", \"*.gen.fyl\"]\n"
                   "allow = [\"item-quoted\"]\n",
                   &config, &error))
      << ToString(error);
  const fs::path root(scratch.path());
  struct Case {
    fs::path file;
    Level flagCase, itemQuoted;
    bool quotedSet;
    std::string filter;
  };
  const Case cases[] = {
      {root / "plant.fyl", Level::kOff, Level::kOff, false, "PLANT SERVICE"},
      {root / "legacy" / "a.fyl", Level::kError, Level::kError, true, "OLD"},
      {root / "legacy" / "kept" / "a.fyl", Level::kError, Level::kOff, true, "OLD"},
      {root / "lines" / "x.gen.fyl", Level::kOff, Level::kOff, true, "PLANT SERVICE"},
      {root / "legacy" / ".." / "plant.fyl", Level::kOff, Level::kOff, false,
       "PLANT SERVICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::map<std::string, Level> levels = config.LevelsFor(c.file.string());
    EXPECT_EQ(levels["flag-case"], c.flagCase);
    EXPECT_EQ(levels.count("item-quoted") != 0, c.quotedSet);
    if (c.quotedSet) {
      EXPECT_EQ(levels["item-quoted"], c.itemQuoted);
    }
    // Enabled at the kind's own level.
    EXPECT_EQ(levels["include-override"], Level::kNote);
    EXPECT_EQ(config.FilterFor(c.file.string()).value_or("(none)"), c.filter);
  }
  // A file outside the project file's folder, and standard input, match no
  // glob.
  EXPECT_EQ(config.LevelsFor((root / ".." / "legacy" / "a.fyl").string())["flag-case"],
            Level::kOff);
  EXPECT_EQ(config.LevelsFor("<stdin>")["flag-case"], Level::kOff);
}

TEST(ProjectConfig, AnEmptyFileSetsNothing) {
  fyl_test::TempDir scratch;
  ProjectConfig config;
  ConfigError error;
  ASSERT_TRUE(Read(scratch, "# nothing yet\n", &config, &error)) << ToString(error);
  EXPECT_TRUE(config.LevelsFor(scratch.PathOf("a.fyl")).empty());
  EXPECT_FALSE(config.FilterFor(scratch.PathOf("a.fyl")));
}

TEST(ProjectConfig, TellsEachFaultWithItsPlace) {
  struct Case {
    const char* text;
    const char* error;  // as printed
  };
  const Case cases[] = {
      {"[check]\nalow = [\"flag-case\"]\n",
       "fyl.toml:2:1: error: unknown key 'alow' in [check]; did you mean 'allow'?"},
      {"[check]\nallow = [\"flag-case\", \"item-qoted\"]\n",
       "fyl.toml:2:23: error: no kind is named 'item-qoted'; did you mean "
       "'item-quoted'?"},
      {"[check]\ndeny = [\"frobnicate\"]\n",
       "fyl.toml:2:9: error: no kind is named 'frobnicate'"},
      {"[chek]\n", "fyl.toml:1:2: error: unknown key 'chek'; did you mean 'check'?"},
      {"gap = 2\n",
       "fyl.toml:1:1: error: unknown key 'gap': the project file holds a [check] table"},
      {"check = 1\n", "fyl.toml:1:9: error: 'check' is a table, given as [check]"},
      {"[check]\nallow = \"flag-case\"\n",
       "fyl.toml:2:9: error: 'allow' is a list of strings, as in allow = "
       "[\"flag-case\"]"},
      {"[check]\nallow = [1]\n",
       "fyl.toml:2:10: error: 'allow' holds only strings, as in allow = [\"flag-case\"]"},
      {"[check]\nallow = [\"flag-case\"]\ndeny = [\"flag-case\"]\n",
       "fyl.toml:3:9: error: kind 'flag-case' is named in 'allow' already, in [check]"},
      {"[check]\nfilter = 3\n",
       "fyl.toml:2:10: error: 'filter' is a string or a list of strings, as in filter = "
       "\"PLANT SERVICE\" or [\"PLANT\", \"SERVICE\"]"},
      {"[check]\nfilter = [\"PLANT SERVICE\"]\n",
       "fyl.toml:2:11: error: filter name 'PLANT SERVICE' is empty or holds a blank: "
       "give "
       "each name of the list as a string of its own"},
      {"[[check.per-path]]\nallow = [\"flag-case\"]\n",
       "fyl.toml:1:1: error: a [[check.per-path]] table needs a 'glob', the files it is "
       "for"},
      {"[[check.per-path]]\nglob = \"*.fyl\"\nglobs = [\"a\"]\n",
       "fyl.toml:3:1: error: unknown key 'globs' in [[check.per-path]]; did you mean "
       "'glob'?"},
      {"[[check.per-path]]\nglob = \"\"\n",
       "fyl.toml:2:8: error: a glob is empty, and matches no file"},
      {"[check]\nper-path = 3\n",
       "fyl.toml:2:12: error: 'per-path' is a list of tables, each given as "
       "[[check.per-path]]"},
      {"[check\n",
       "fyl.toml:1:7: error: the file is not TOML: Error while parsing table "
       "header: expected ']', saw '\\n'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fyl_test::TempDir scratch;
    ProjectConfig config;
    ConfigError error;
    EXPECT_FALSE(Read(scratch, c.text, &config, &error));
    EXPECT_EQ(ToString(error), c.error);
  }
}

TEST(ProjectConfig, AMissingFileIsSaidToBeMissing) {
  fyl_test::TempDir scratch;
  ProjectConfig config;
  ConfigError error;
  EXPECT_FALSE(fyl_tool::ReadProjectConfig(scratch.PathOf("none.toml"), "none.toml",
                                           &config, &error));
  EXPECT_EQ(ToString(error), "none.toml: error: there is no such project file");
}

// A tree in the scratch directory: the nearest fyl.toml wins, an empty one
// too, a folder named fyl.toml is passed over, and the walk goes on up to
// the root.
TEST(ProjectConfig, TheWalkUpFindsTheNearestFile) {
  fyl_test::TempDir scratch;
  const fs::path root = fs::path(scratch.path()) / "project";
  fs::create_directories(root / "lines" / "one" / "deep");
  fs::create_directories(root / "legacy" / "fyl.toml");  // a folder, not a file
  fs::create_directories(root / "kept" / "inner");
  scratch.Write("project/fyl.toml", "[check]\n");
  scratch.Write("project/kept/fyl.toml", "");
  struct Case {
    fs::path checked;
    fs::path found;  // empty: none within the scratch directory
  };
  const Case cases[] = {
      {root / "plant.fyl", root / "fyl.toml"},
      {root / "lines" / "one" / "deep" / "plant.fyl", root / "fyl.toml"},
      {root / "legacy" / "plant.fyl", root / "fyl.toml"},
      {root / "kept" / "inner" / "plant.fyl", root / "kept" / "fyl.toml"},
      {root / "kept" / "plant.fyl", root / "kept" / "fyl.toml"},
      {root / "lines" / ".." / "kept" / "plant.fyl", root / "kept" / "fyl.toml"},
      {fs::path(scratch.path()) / "outside.fyl", fs::path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checked.string());
    fs::path found = fyl_tool::FindProjectConfig(c.checked.string());
    if (c.found.empty()) {
      // Whatever stands above the scratch directory is the machine's.
      fs::path relative = found.lexically_relative(scratch.path());
      EXPECT_TRUE(found.empty() || relative.empty() || *relative.begin() == "..")
          << found;
    } else {
      EXPECT_EQ(found.lexically_normal(), c.found.lexically_normal());
    }
  }
}

}  // namespace
