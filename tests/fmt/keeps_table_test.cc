// The promise that matters most, on every definition file the project has:
// each file under tests/fixtures and examples/, and the benchmark
// generator's files, formatted in a copy of its directory, loads to the same
// table as the original (the load's result and every row, every column, in
// order, includes and all) under every filter list that the binding names of
// the files give, and is formatted already when formatted once.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../bench/generator.h"
#include "fmt/formatter.h"
#include "fmt/same_table.h"
#include "test_support.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

// A directory's definition files (every file ending in .fyl, at any depth),
// copied twice: once as they are and once each formatted, so that the
// formatted files include formatted files.
class FormatTree {
 public:
  FormatTree(const fs::path& source, const fyl_fmt::Options& options) {
    fs::copy(source, Original(), fs::copy_options::recursive);
    fs::copy(source, Formatted(), fs::copy_options::recursive);
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(Formatted())) {
      if (entry.path().extension() != ".fyl") continue;
      files_.push_back(fs::relative(entry.path(), Formatted()));
      const std::string text = fyl_test::ReadAll(entry.path().string());
      const std::string formatted = fyl_fmt::Format(text, options).text;
      EXPECT_EQ(fyl_fmt::Format(formatted, options).text, formatted)
          << entry.path() << ": formatting twice changes it again";
      for (const std::string& name : fyl_fmt::BindingNamesOf(text, 64)) {
        if (std::find(names_.begin(), names_.end(), name) == names_.end()) {
          names_.push_back(name);
        }
      }
      if (formatted == text) continue;
      ++rewritten_;
      fyl_test::WriteFile(entry.path().string(), formatted);
    }
  }

  // Loads each file, as the original and formatted, from its own directory,
  // where its includes are found as written, under the filter lists that
  // the binding names of all the files give: a file's own and those of the
  // files it includes among them.
  void ExpectSameTables() const {
    const std::vector<fyl_fmt::FilterList> filters = fyl_fmt::FilterListsFor(names_);
    for (const fs::path& file : files_) {
      SCOPED_TRACE(file.string());
      std::vector<std::string> before, after;
      {
        fyl_test::ScopedCurrentDir inside((Original() / file).parent_path().string());
        before = fyl_fmt::TablesOf(file.filename().string(), filters);
      }
      {
        fyl_test::ScopedCurrentDir inside((Formatted() / file).parent_path().string());
        after = fyl_fmt::TablesOf(file.filename().string(), filters);
      }
      ASSERT_EQ(after.size(), filters.size());
      for (size_t i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(after[i], before[i])
            << "filter list " << (filters[i] ? "\"" + *filters[i] + "\"" : "none");
      }
    }
  }

  size_t FileCount() const { return files_.size(); }
  size_t RewrittenCount() const { return rewritten_; }
  size_t NameCount() const { return names_.size(); }

 private:
  fs::path Original() const { return fs::path(scratch_.path()) / "original"; }
  fs::path Formatted() const { return fs::path(scratch_.path()) / "formatted"; }

  fyl_test::TempDir scratch_{"fyl-fmt-tree"};
  std::vector<fs::path> files_;
  size_t rewritten_ = 0;
  std::vector<std::string> names_;  // the binding names of all the files
};

fyl_fmt::Options Gap(int gap) {
  fyl_fmt::Options options;
  options.gap = gap;
  return options;
}

TEST(FormatKeepsTheTable, OnEveryFixture) {
  for (int gap : {1, 3}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    FormatTree tree(fs::path(FYL_SOURCE_DIR) / "tests/fixtures", Gap(gap));
    EXPECT_GT(tree.RewrittenCount(), 10u) << "of " << tree.FileCount() << " files";
    EXPECT_GT(tree.NameCount(), 2u);
    tree.ExpectSameTables();
  }
}

TEST(FormatKeepsTheTable, OnTheExamples) {
  FormatTree tree(fs::path(FYL_SOURCE_DIR) / "examples", Gap(1));
  EXPECT_EQ(tree.FileCount(), 2u);
  tree.ExpectSameTables();
}

TEST(FormatKeepsTheTable, OnTheBenchmarkGeneratorsFiles) {
  for (size_t definitions : {300, 6000}) {
    SCOPED_TRACE(std::to_string(definitions) + " definitions");
    fyl_test::TempDir generated("fyl-fmt-generated");
    fyl_bench::GeneratedSet set;
    ASSERT_TRUE(fyl_bench::Generate(generated.path(), definitions, 10, 42, &set));
    FormatTree tree(generated.path(), Gap(1));
    EXPECT_EQ(tree.FileCount(), 2u);
    EXPECT_EQ(tree.RewrittenCount(), 2u);
    EXPECT_GT(tree.NameCount(), 0u);
    tree.ExpectSameTables();
  }
}

}  // namespace
