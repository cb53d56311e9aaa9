// Include lines: how the named file is found, when it is read, and what its
// rows and counts add to the load.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/read_observer.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::string>;
using fyl_test::ScopedCurrentDir;
using fyl_test::TempDir;
using fyl_test::TestTable;

class IncludeTest : public ::testing::Test {
 protected:
  IncludeTest() : other_(), dir_() {}
  int Load(const char* filter, const std::string& mainText) {
    return table_.Load(filter, dir_.Write("main.fyl", mainText));
  }
  TempDir other_;  // a directory that is not beside the including file
  TempDir dir_;
  TestTable table_;
};

TEST_F(IncludeTest, IncludedFilesAreReadAtTheirLineAndTheIncludingFileWins) {
  dir_.Write("inc.fyl",
             "A FLOAT C FALSE 10 3 u v w\n"
             "B FLOAT C D 8 3\n"
             "[BINDINGS]\n"
             "ALL = Bound.In.Inc, A\n");
  ASSERT_EQ(Load("[ALL]",
                 "A INT D\n"
                 "B BOOL\n"
                 "[INCLUDE " +
                     dir_.PathOf("inc.fyl") +
                     "]\n"
                     "[BINDINGS]\n"
                     "ALL = A, Main.Bound\n"),
            1);
  EXPECT_EQ(table_.Dump(), (Rows{
                               "Bound.In.Inc||||8|2|0|0|||",
                               "A||INT|D|10|-1|1|0|u|v|w",
                               "B||BOOL|C|8|-1|-1|0|||",
                               "Main.Bound||||8|2|0|0|||",
                           }));
}

TEST_F(IncludeTest, FoundAsWrittenFirstThenBesideTheIncludingFile) {
  dir_.Write("beside.fyl", "A FLOAT C D 8 1 beside\n[BINDINGS]\n");
  other_.Write("beside.fyl", "A FLOAT C D 8 1 current\n[BINDINGS]\n");
  {
    ASSERT_EQ(Load("[ALL]", "[INCLUDE beside.fyl]\n[BINDINGS]\n"), 1);
    EXPECT_EQ(table_.Find("A"), "FLOAT|beside|||1");
  }
  {
    ScopedCurrentDir cd(other_.path());
    ASSERT_EQ(Load("[ALL]", "[INCLUDE beside.fyl]\n[BINDINGS]\n"), 1);
    EXPECT_EQ(table_.Find("A"), "FLOAT|current|||1") << "the current directory first";
  }
  {
    ScopedCurrentDir cd(dir_.path());
    // A bare host path has no directory to look beside.
    other_.Write("main.fyl", "[INCLUDE sub.fyl]\n[BINDINGS]\n");
    dir_.Write("sub.fyl", "S FLOAT\n[BINDINGS]\n");
    ScopedCurrentDir back(other_.path());
    ASSERT_EQ(table_.Load("[ALL]", "main.fyl"), 1);
    EXPECT_EQ(table_.Find("S"), "-");
  }
}

TEST_F(IncludeTest, WhatIncludesNothing) {
  dir_.Write("inc.fyl", "A FLOAT\n[BINDINGS]\n");
  const std::string cases[] = {
      "[INCLUDE ]\n",
      "[INCLUDE    \t]\n",
      "[INCLUDE inc.fyl\n",  // without "]" the path holds the newline
      "[INCLUDE inc.fyl ]\n",
      "[INCLUDE missing.fyl]\n",
      " [INCLUDE inc.fyl]\n",
      "[include inc.fyl]\n",
      "[BINDINGS]\n[INCLUDE inc.fyl]\n",
      "//[INCLUDE inc.fyl]\n",
  };
  for (const std::string& line : cases) {
#if defined(_WIN32)
    // Windows drops trailing blanks from file names (see windows_paths_test).
    if (line == "[INCLUDE inc.fyl ]\n") continue;
#endif
    SCOPED_TRACE(line);
    int result = Load("[ALL]", line + "[BINDINGS]\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(table_.Find("A"), "-");
  }
}

TEST_F(IncludeTest, IncludedFilesAddNothingWithoutABindingsHeaderAndIncludeNothing) {
  dir_.Write("noheader.fyl", "N FLOAT\n");
  dir_.Write("nested.fyl", "[INCLUDE deeper.fyl]\nM FLOAT\n[BINDINGS]\n");
  dir_.Write("deeper.fyl", "D FLOAT\n[BINDINGS]\n");
  ASSERT_EQ(Load("[ALL]",
                 "[INCLUDE noheader.fyl]\n"
                 "[INCLUDE nested.fyl]\n"
                 "[BINDINGS]\n"),
            1);
  EXPECT_EQ(table_.Find("N"), "-");
  EXPECT_EQ(table_.Find("M"), "FLOAT||||2");
  EXPECT_EQ(table_.Find("D"), "-") << "inclusion is one level deep";
}

TEST_F(IncludeTest, TheLoadsResultIsTheIncludingFilesAlone) {
  dir_.Write("inc.fyl", "A FLOAT\n[BINDINGS]\n");
  EXPECT_EQ(Load("[ALL]", "[INCLUDE inc.fyl]\nB FLOAT\n"), 0);
  EXPECT_EQ(table_.Dump(), Rows{"A||FLOAT||8|2|-1|0|||"}) << "the included rows stay";
  EXPECT_EQ(Load("[ALL]", "[INCLUDE missing.fyl]\nB FLOAT\n[BINDINGS]\n"), 1);
}

TEST_F(IncludeTest, TheSameFileTwiceIsReadTwice) {
  dir_.Write("inc.fyl", "A FLOAT C D 8 3\n[BINDINGS]\nB = A\nC = X\n");
  ASSERT_EQ(Load("B", "[INCLUDE inc.fyl]\n[INCLUDE inc.fyl]\n[BINDINGS]\n"), 1);
  EXPECT_EQ(table_.Dump(), (Rows{"A||FLOAT|C|8|3|1|0|||", "X||||8|2|-1|0|||"}))
      << "the filter reaches the included file, and its counts add up";
  // A file that includes itself is read as an include and then as itself.
  ASSERT_EQ(Load("B", "[INCLUDE main.fyl]\nA FLOAT\n[BINDINGS]\nB = A\n"), 1);
  EXPECT_EQ(table_.Dump(), (Rows{"A||FLOAT||8|2|1|0|||"})) << "its binding counted twice";
}

// Counts the work of a load: the files read and the lines handed to the
// passes, as the observer is told of them.
class WorkCounter : public fyl::ReadObserver {
 public:
  int files = 0;
  long lines = 0;
  void FileOpened(const char*, int) override { ++files; }
  void LineRead(fyl::ReadPass, const fyl::Line&, fyl::LineKind) override { ++lines; }
  void DefinitionApplied(const fyl::Line&, const fyl::DefinitionScan&,
                         fyl::DefinitionWrite, const fyl::DefinitionRow*,
                         const fyl::DefinitionRow*) override {
    ++lines;
  }
};

// Each include line reads its file completely, so a file that includes
// itself N times costs N + 1 reads of itself: work grows with the number of
// include lines times the size of the file, and the bindings count it.
TEST_F(IncludeTest, EachIncludeLineCostsTheSizeOfItsFile) {
  const std::string body = "A FLOAT\nB INT\nC BOOL\n[BINDINGS]\nALL = X\n";
  for (int includes : {1, 10, 100}) {
    SCOPED_TRACE(includes);
    std::string text;
    for (int i = 0; i < includes; ++i) text += "[INCLUDE main.fyl]\n";
    const std::string path = dir_.Write("main.fyl", text + body);
    const long linesOfFile = includes + 5;
    WorkCounter work;
    fyl::LoadContext context = {&table_.table, &table_.index, "[ALL]", nullptr,
                                path.c_str(),  &work,         false};
    ASSERT_EQ(fyl::ReadDefinitionFile(&context, path.c_str(), 0), 1);
    EXPECT_EQ(work.files, includes + 1);
    // Header and bindings pass: every line once; definitions pass: its three.
    EXPECT_EQ(work.lines, (includes + 1) * (linesOfFile + 3));
    EXPECT_EQ(table_.Find("X"), "-");
    EXPECT_EQ(table_.Dump().front(), "X||||8|2|" + std::to_string(includes) + "|0|||")
        << "made by the first read, counted by every later one";
  }
}

TEST_F(IncludeTest, ANullFilterReachesIncludedFilesToo) {
  dir_.Write("inc.fyl", "[BINDINGS]\nALL = X\n");
  ASSERT_EQ(Load(nullptr, "[INCLUDE inc.fyl]\nA FLOAT\n[BINDINGS]\nALL = Y\n"), 1);
  EXPECT_EQ(table_.Dump(), Rows{"A||FLOAT||8|2|-1|0|||"});
}

TEST_F(IncludeTest, APathBesideTheFileThatIsTooLongIsPassedOver) {
  dir_.Write("inc.fyl", "A FLOAT\n[BINDINGS]\n");
  std::string name(2040 - 9 - 1, 'x');
  ASSERT_EQ(Load("[ALL]", "[INCLUDE " + name + "]\n[BINDINGS]\n"), 1);
  EXPECT_EQ(table_.Dump(), Rows{});
}

}  // namespace
