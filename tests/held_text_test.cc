// Loads of texts held in memory: read as a file holding the same bytes
// would be, with include paths opened as the caller's opener says.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "reader/include_opener.h"
#include "reader/read_observer.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::string>;
using fyl_test::TempDir;
using fyl_test::TestTable;

// Texts by name, as a test or an editor holds them; records what it was
// asked for.
class MapOpener : public fyl::IncludeOpener {
 public:
  MapOpener(std::map<std::string, std::string> texts, bool opensFiles)
      : texts_(std::move(texts)), opensFiles_(opensFiles) {}
  bool Held(const char* path, fyl::HeldText* text) override {
    asked.push_back(path);
    auto found = texts_.find(path);
    if (found == texts_.end()) return false;
    *text = {found->second.data(), found->second.size()};
    return true;
  }
  bool OpensFiles() const override { return opensFiles_; }
  std::vector<std::string> asked;

 private:
  std::map<std::string, std::string> texts_;
  bool opensFiles_;
};

// What the observer is told of each file: opened, its bytes, closed.
class FileEvents : public fyl::ReadObserver {
 public:
  void FileBytes(const char* data, size_t size) override { bytes.append(data, size); }
  void FileOpened(const char* path, int nested) override {
    events.push_back("open " + std::string(path) + " " + std::to_string(nested));
  }
  void FileClosed(const char* path, int, int result) override {
    events.push_back("close " + std::string(path) + " " + std::to_string(result));
  }
  std::vector<std::string> events;
  std::string bytes;
};

const char kMain[] =
    "A FLOAT C FALSE 10 3 u v w\r\n"
    "[INCLUDE part.fyl]\n"
    "// a comment\n"
    "B INT\n"
    "[BINDINGS]\n"
    "ALL = A, Bound.Only, B#v\n"
    "x\n";
const char kPart[] = "P BOOL\nA INT\n[BINDINGS]\nALL = P\n";

TEST(HeldTextTest, ReadsAsTheSameBytesInAFileAreRead) {
  TempDir dir;
  dir.Write("part.fyl", kPart);
  TestTable fromFile;
  ASSERT_EQ(fromFile.Load("[ALL]", dir.Write("main.fyl", kMain)), 1);

  MapOpener opener({{dir.PathOf("part.fyl"), kPart}}, false);
  TestTable held;
  FileEvents events;
  ASSERT_EQ(held.LoadHeld("[ALL]", dir.PathOf("main.fyl"), kMain, &opener, &events), 1);
  EXPECT_EQ(held.Dump(), fromFile.Dump());
  EXPECT_EQ(held.Find("Line.A"), fromFile.Find("Line.A"));
  // Tried as written, then beside the held text's name.
  EXPECT_EQ(opener.asked, (Rows{"part.fyl", dir.PathOf("part.fyl")}));
  EXPECT_EQ(events.events, (Rows{"open " + dir.PathOf("main.fyl") + " 0",
                                 "open " + dir.PathOf("part.fyl") + " 1",
                                 "close " + dir.PathOf("part.fyl") + " 1",
                                 "close " + dir.PathOf("main.fyl") + " 1"}));
  EXPECT_EQ(events.bytes, std::string(kMain) + kPart);
}

TEST(HeldTextTest, TheOpenerDecidesWhatAnIncludePathOpens) {
  TempDir dir;
  dir.Write("part.fyl", "OnDisk INT\n[BINDINGS]\n");
  const std::string name = dir.PathOf("main.fyl");
  struct Case {
    const char* what;
    std::map<std::string, std::string> held;
    bool opensFiles;
    Rows rows;
  } cases[] = {
      {"a held text wins over the file",
       {{dir.PathOf("part.fyl"), kPart}},
       true,
       {"P type=BOOL prec=-1",
        "A type=FLOAT class=C length=10 prec=3 falseFlag=1 text1=u text2=v text3=w",
        "Bound.Only", "B variant=#v", "B type=INT prec=-1 count=-1"}},
      {"else the file system, when the opener opens files",
       {},
       true,
       {"OnDisk type=INT prec=-1 count=-1",
        "A type=FLOAT class=C length=10 prec=3 falseFlag=1 text1=u text2=v text3=w",
        "Bound.Only", "B variant=#v", "B type=INT prec=-1 count=-1"}},
      {"else nothing",
       {},
       false,
       {"A type=FLOAT class=C length=10 prec=3 falseFlag=1 text1=u text2=v text3=w",
        "Bound.Only", "B variant=#v", "B type=INT prec=-1 count=-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapOpener opener(c.held, c.opensFiles);
    TestTable table;
    ASSERT_EQ(table.LoadHeld("[ALL]", name, kMain, &opener), 1);
    EXPECT_EQ(table.Dump(), c.rows);
  }
}

TEST(HeldTextTest, WithoutAnOpenerIncludesOpenFilesBesideTheName) {
  TempDir dir;
  dir.Write("part.fyl", kPart);
  TestTable table;
  // The held text stands for a file that does not exist.
  ASSERT_EQ(table.LoadHeld("[ALL]", dir.PathOf("unsaved.fyl"), kMain, nullptr), 1);
  EXPECT_EQ(table.Find("P"), "BOOL||||-1");
}

TEST(HeldTextTest, AHeldTextIsBoundLikeAFile) {
  MapOpener opener({}, false);
  TestTable table;
  FileEvents events;
  // No bindings header: the load fails, as for a file.
  EXPECT_EQ(table.LoadHeld("[ALL]", "none.fyl", "A INT\n", &opener, &events), 0);
  EXPECT_EQ(events.events, (Rows{"open none.fyl 0", "close none.fyl 0"}));
  // A zero byte ends its line's text; the empty text has no header either.
  EXPECT_EQ(table.LoadHeld("[ALL]", "z.fyl", std::string("A INT\0 x\n[BINDINGS]\n", 19),
                           &opener),
            1);
  EXPECT_EQ(table.Dump(), (Rows{"A type=INT prec=-1 count=-1"}));
  EXPECT_EQ(table.LoadHeld("[ALL]", "empty.fyl", "", &opener), 0);
}

}  // namespace
