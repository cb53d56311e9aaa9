// Paths and line ends as a Windows host gives them: the directory of the
// including file ends at its last backslash (a forward slash opens files
// there but separates nothing for the library), drive-letter paths, the names
// Windows itself rewrites, the names it takes for devices, and files saved
// with CRLF line ends. The path cases run on Windows only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <chrono>
#include <future>
#include <memory>
#endif

#include "reader/definition_file_reader.h"
#include "reader/read_observer.h"
#include "test_support.h"

namespace {

using fyl_test::ScopedCurrentDir;
using fyl_test::TempDir;
using fyl_test::TestTable;

#if defined(_WIN32)
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
#endif

std::string WithCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(WindowsPaths, BesideTheIncludingFileMeansUpToItsLastBackslash) {
#if !defined(_WIN32)
  GTEST_SKIP() << "the backslash separates directories on Windows only";
#else
  TempDir dir, elsewhere;
  const std::string sub = dir.PathOf("sub");
  ASSERT_NE(sub.find('\\'), std::string::npos) << "a Windows path: " << sub;
  ASSERT_EQ(sub.find('/'), std::string::npos) << sub;
  dir.Write("beside.fyl", "A FLOAT C D 8 1 parent\n[BINDINGS]\n");
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  fyl_test::WriteFile(sub + "\\beside.fyl", "A FLOAT C D 8 1 sub\n[BINDINGS]\n");
  const std::string main = sub + "\\main.fyl";
  fyl_test::WriteFile(main, "[INCLUDE beside.fyl]\n[BINDINGS]\n");
  // Not found as written: the current directory holds no beside.fyl.
  ScopedCurrentDir cd(elsewhere.path());

  const size_t lastBackslash = main.rfind('\\');
  const struct {
    const char* what;
    std::string hostPath;
    const char* answer;
  } cases[] = {
      {"backslashes", main, "FLOAT|sub|||1"},
      {"forward slashes only", WithSlashes(main), "-"},
      {"a forward slash after the last backslash",
       main.substr(0, lastBackslash) + "/" + main.substr(lastBackslash + 1),
       "FLOAT|parent|||1"},
      {"forward slashes before the last backslash",
       WithSlashes(main.substr(0, lastBackslash)) + main.substr(lastBackslash),
       "FLOAT|sub|||1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.Load("[ALL]", c.hostPath), 1) << c.hostPath;
    EXPECT_EQ(table.Find("A"), c.answer) << c.hostPath;
  }
#endif
}

TEST(WindowsPaths, DriveLetterIncludePathsAreFoundAsWritten) {
#if !defined(_WIN32)
  GTEST_SKIP() << "drive letters exist on Windows only";
#else
  TempDir dir, other;
  const std::string absolute =
      other.Write("abs.fyl", "A FLOAT C D 8 4 abs\n[BINDINGS]\n");
  ASSERT_GE(absolute.size(), 3u);
  ASSERT_TRUE(isalpha((unsigned char)absolute[0]) && absolute[1] == ':' &&
              absolute[2] == '\\')
      << absolute;
  const std::string spellings[] = {absolute, WithSlashes(absolute)};
  for (const std::string& include : spellings) {
    SCOPED_TRACE(include);
    TestTable table;
    ASSERT_EQ(table.Load("[ALL]", dir.Write("main.fyl",
                                            "[INCLUDE " + include + "]\n[BINDINGS]\n")),
              1);
    EXPECT_EQ(table.Find("A"), "FLOAT|abs|||4");
  }
#endif
}

TEST(WindowsPaths, TrailingBlanksAndDotsOfAFileNameAreDroppedByWindows) {
#if !defined(_WIN32)
  GTEST_SKIP() << "on POSIX \"inc.fyl \" is a name of its own";
#else
  // The library opens the path as written; Windows itself opens inc.fyl for
  // these names, so they include it, while POSIX finds nothing.
  TempDir dir;
  dir.Write("inc.fyl", "A FLOAT C D 8 1 inc\n[BINDINGS]\n");
  const char* const includes[] = {"inc.fyl ", "inc.fyl.", "inc.fyl. . "};
  for (const char* include : includes) {
    SCOPED_TRACE(include);
    TestTable table;
    ASSERT_EQ(table.Load("[ALL]", dir.Write("main.fyl", std::string("[INCLUDE ") +
                                                            include + "]\n[BINDINGS]\n")),
              1);
    EXPECT_EQ(table.Find("A"), "FLOAT|inc|||1");
  }
#endif
}

// On every platform, as `fyl check` warns of them everywhere.
TEST(WindowsPaths, DeviceNamesAreTheLastComponentBeforeItsFirstDot) {
  const struct {
    const char* path;
    const char* device;  // null when the path names no device
  } cases[] = {
      {"con", "con"},
      {"NUL.fyl", "NUL"},
      {"Aux.tar.gz", "Aux"},
      {"prn .fyl", "prn"},
      {"aux .fyl. ", "aux"},
      {"com1", "com1"},
      {"LPT9.fyl", "LPT9"},
      {"COM1:", "COM1"},
      {"com\xb9.fyl", "com\xb9"},          // a superscript 1 in Windows-1252
      {"lpt\xc2\xb3.fyl", "lpt\xc2\xb3"},  // a superscript 3 in UTF-8
      {"conin$.fyl", "conin$"},
      {"CONOUT$", "CONOUT$"},
      {"dir\\sub/nul.fyl", "nul"},
      {"C:con.fyl", "con"},
      {"C:\\defs\\Con.fyl", "Con"},
      {"console.fyl", nullptr},
      {"com10.fyl", nullptr},
      {"com0.fyl", nullptr},
      {"lpt.fyl", nullptr},
      {"com\xb4.fyl", nullptr},
      {"xcon.fyl", nullptr},
      {" con.fyl", nullptr},  // leading blanks belong to the name
      {"nul\\defs.fyl", nullptr},
      {"defs\\", nullptr},
      {"", nullptr},
      {".con", nullptr},
      {"conin.fyl", nullptr},
  };
  for (const auto& c : cases) {
    size_t length = 0;
    const char* found = fyl::FindWindowsDeviceName(c.path, &length);
    if (c.device == nullptr) {
      EXPECT_EQ(found, nullptr) << c.path;
    } else {
      ASSERT_NE(found, nullptr) << c.path;
      EXPECT_EQ(std::string(found, length), c.device) << c.path;
    }
  }
}

#if defined(_WIN32)
// Tells whether an include line read a file, and what it was told.
class IncludeLog : public fyl::ReadObserver {
 public:
  std::vector<fyl::IncludeOutcome> outcomes;
  int opened = 0;
  void FileOpened(const char*, int nested) override { opened += nested; }
  void IncludeLine(const fyl::Line&, fyl::IncludeOutcome outcome, const char*,
                   const char*, const char*, const fyl::IncludeSpans&) override {
    outcomes.push_back(outcome);
  }
};
#endif

TEST(WindowsPaths, IncludesNamedLikeDevicesAreNotOpened) {
#if !defined(_WIN32)
  GTEST_SKIP() << "elsewhere con.fyl is a file like any other";
#else
  // Real files of those names, made through "\\?\" paths, which Windows
  // takes as they are. Opened by name, AUX or COM1 would hang the load and
  // CON would read the console; so each load runs with a deadline.
  TempDir dir;
  // Removed the same way before the directory goes: by name, Windows would
  // try the device instead (and Wine hangs there).
  struct Files {
    const TempDir& dir;
    std::vector<std::string> names;
    ~Files() {
      for (const std::string& name : names) {
        std::error_code ignored;
        std::filesystem::remove("\\\\?\\" + dir.PathOf(name), ignored);
      }
    }
  } files{dir, {}};
  auto makeFile = [&](const std::string& name) {
    files.names.push_back(name);
    fyl_test::WriteFile("\\\\?\\" + dir.PathOf(name),
                        "D FLOAT C D 8 1 " + name + "\n[BINDINGS]\n");
  };
  const struct {
    const char* name;
    bool device;
  } cases[] = {
      {"con.fyl", true},   {"NUL.fyl", true},        {"aux.fyl", true},
      {"prn.fyl", true},   {"com1.fyl", true},       {"Com9.txt", true},
      {"lpt1.fyl", true},  {"conin$.fyl", true},     {"CONOUT$.fyl", true},
      {"aux", true},       {"console.fyl", false},   {"com10.fyl", false},
      {"lpt0.fyl", false}, {"auxiliary.fyl", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeFile(c.name);
    for (bool beside : {false, true}) {
      SCOPED_TRACE(beside ? "beside" : "as written");
      std::string include = beside ? c.name : dir.PathOf(c.name);
      std::string main =
          dir.Write("main.fyl", "[INCLUDE " + include + "]\nM FLOAT\n[BINDINGS]\n");
      // Shared with the load, which outlives this scope should it hang.
      struct Load {
        TestTable table;
        IncludeLog log;
        int result = -1;
        std::string found;
      };
      auto load = std::make_shared<Load>();
      std::future<void> done = std::async(std::launch::async, [load, main] {
        load->result = load->table.Load("[ALL]", main, &load->log);
        load->found = load->table.Find("D");
      });
      if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the load opened the device and hangs";
        std::fflush(nullptr);
        std::_Exit(1);  // the load cannot be stopped, nor waited for
      }
      EXPECT_EQ(load->result, 1);
      EXPECT_EQ(load->found, c.device ? "-" : "FLOAT|" + std::string(c.name) + "|||1");
      EXPECT_EQ(load->log.opened, c.device ? 0 : 1);
      ASSERT_EQ(load->log.outcomes.size(), 1u);
      EXPECT_EQ(load->log.outcomes[0] == fyl::kIncludeDeviceName, c.device);
    }
  }
#endif
}

// On every platform: the carriage return before a line feed belongs to the
// line end, in the top-level file and in included ones, in every section.
TEST(WindowsPaths, CrlfFilesReadAsLfFiles) {
  const struct {
    const char* what;
    std::string main;
    std::string included;
    std::string lastRow;  // the last row the LF file gives
  } cases[] = {
      {"definitions", "A FLOAT C FALSE 10 3 u v w\nB INT\n// c\n\nC\n[BINDINGS]\n", "",
       "C prec=-1 count=-1"},
      {"bindings", "A FLOAT\n[BINDINGS]\nALL = A, B#x, \"Q.R\"\nX = Y\n", "",
       "Y count=-1"},
      {"an include", "[INCLUDE inc.fyl]\nA FLOAT\n[BINDINGS]\nALL = I\n",
       "I FLOAT C D 8 5 i\nA INT\n[BINDINGS]\nALL = A\n",
       "I type=FLOAT class=C prec=5 text1=i"},
      {"no final line end", "A FLOAT C D 8 1 u\n[BINDINGS]\nALL = A", "",
       "A type=FLOAT class=C prec=1 text1=u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> dumps[2];
    int results[2];
    for (int crlf = 0; crlf < 2; ++crlf) {
      TempDir dir;
      auto text = [&](const std::string& lf) { return crlf ? WithCrlf(lf) : lf; };
      if (!c.included.empty()) dir.Write("inc.fyl", text(c.included));
      TestTable table;
      results[crlf] = table.Load("[ALL]", dir.Write("main.fyl", text(c.main)));
      dumps[crlf] = table.Dump();
    }
    EXPECT_EQ(results[0], 1);
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0].back(), c.lastRow);
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(dumps[1], dumps[0]);
  }
}

}  // namespace
