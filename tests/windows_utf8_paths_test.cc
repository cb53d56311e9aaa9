// Non-ASCII paths on Windows, as editors save them (UTF-8) and as programs
// of the ANSI code page write them: each opens, the ANSI reading first, and
// a path that is not UTF-8 is never read as UTF-8. The files are made
// through the wide API, so that their names are exactly the characters
// meant, whatever the code page; the byte spellings below are those of
// Windows-1252, Wine's ANSI code page unless its prefix says otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#endif

#include "reader/read_observer.h"
#include "test_support.h"

namespace {

#if defined(_WIN32)

using fyl_test::ScopedCurrentDir;
using fyl_test::TempDir;
using fyl_test::TestTable;

std::wstring Widened(const std::string& bytes, UINT codePage, DWORD flags) {
  wchar_t wide[4096];
  int length = MultiByteToWideChar(codePage, flags, bytes.data(), (int)bytes.size(), wide,
                                   (int)(sizeof wide / sizeof wide[0]));
  if (length <= 0) throw std::runtime_error("no wide reading of " + bytes);
  return std::wstring(wide, (size_t)length);
}

// Files and directories by their wide names, in a scratch directory whose
// own path is ASCII; removed by those names before the directory goes.
class WideFiles {
 public:
  explicit WideFiles(const TempDir& dir) : dir_(Widened(dir.path(), CP_ACP, 0)) {}
  ~WideFiles() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (_wremove(it->c_str()) != 0) _wrmdir(it->c_str());
    }
  }
  void Directory(const std::wstring& name) {
    std::wstring path = dir_ + L"\\" + name;
    ASSERT_EQ(_wmkdir(path.c_str()), 0);
    made_.push_back(path);
  }
  void File(const std::wstring& name, const std::string& contents) {
    std::wstring path = dir_ + L"\\" + name;
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    made_.push_back(path);
    EXPECT_EQ(fwrite(contents.data(), 1, contents.size(), file), contents.size());
    EXPECT_EQ(fclose(file), 0);
  }

 private:
  std::wstring dir_;
  std::vector<std::wstring> made_;
};

class IncludeLog : public fyl::ReadObserver {
 public:
  std::vector<fyl::IncludeOutcome> outcomes;
  void IncludeLine(const fyl::Line&, fyl::IncludeOutcome outcome, const char*,
                   const char*, const char*, const fyl::IncludeSpans&) override {
    outcomes.push_back(outcome);
  }
};

#endif  // _WIN32

TEST(WindowsUtf8Paths, IncludePathsOpenInTheAnsiReadingThenInTheUtf8One) {
#if !defined(_WIN32)
  GTEST_SKIP() << "elsewhere a path is bytes, opened as they are";
#else
  ASSERT_EQ(GetACP(), 1252u) << "the byte spellings here are Windows-1252's";
  // Where a reading that let invalid UTF-8 through (U+FFFD for the stray
  // byte) would look.
  const std::wstring laxReading = Widened("x\xA9y.fyl", CP_UTF8, 0);
  const struct {
    const char* what;
    std::vector<std::wstring> files;  // file k defines I with the text fk
    std::string include;              // the bytes of the include line's path
    int read;                         // the file read, -1 for none
  } cases[] = {
      {"UTF-8, as editors save it", {L"caf\u00e9.fyl"}, "caf\xC3\xA9.fyl", 0},
      {"Windows-1252", {L"caf\u00e9.fyl"}, "caf\xE9.fyl", 0},
      {"four-byte UTF-8, two UTF-16 units",
       {L"\U0001F525.fyl"},
       "\xF0\x9F\x94\xA5.fyl",
       0},
      {"a file in each reading: the ANSI one wins",
       {L"caf\u00e9.fyl", L"caf\u00c3\u00a9.fyl"},
       "caf\xC3\xA9.fyl",
       1},
      {"UTF-8 that names no file", {L"caf\u00e9.fyl"}, "g\xC3\xA2teau.fyl", -1},
      {"not UTF-8, no file in the ANSI reading", {laxReading}, "x\xA9y.fyl", -1},
  };
  TempDir elsewhere;
  ScopedCurrentDir cd(elsewhere.path());  // holds none of the files
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WideFiles files(dir);
    for (size_t k = 0; k < c.files.size(); ++k) {
      files.File(c.files[k], "I FLOAT C D 8 1 f" + std::to_string(k) + "\n[BINDINGS]\n");
    }
    for (bool beside : {false, true}) {
      SCOPED_TRACE(beside ? "beside the including file" : "as written");
      std::string include = beside ? c.include : dir.path() + "\\" + c.include;
      std::string main = dir.Write(
          "main.fyl", "[INCLUDE " + include + "]\nM FLOAT C D 8 1 main\n[BINDINGS]\n");
      TestTable table;
      IncludeLog log;
      ASSERT_EQ(table.Load("[ALL]", main, &log), 1);
      EXPECT_EQ(table.Find("M"), "FLOAT|main|||1");
      EXPECT_EQ(table.Find("I"),
                c.read < 0 ? "-" : "FLOAT|f" + std::to_string(c.read) + "|||1");
      ASSERT_EQ(log.outcomes.size(), 1u);
      EXPECT_EQ(log.outcomes[0], c.read < 0 ? fyl::kIncludeNotFound
                                 : beside   ? fyl::kIncludeFoundBeside
                                            : fyl::kIncludeFoundAsWritten);
    }
  }
#endif
}

TEST(WindowsUtf8Paths, TheHostsPathOpensInEitherReading) {
#if !defined(_WIN32)
  GTEST_SKIP() << "elsewhere a path is bytes, opened as they are";
#else
  ASSERT_EQ(GetACP(), 1252u) << "the byte spellings here are Windows-1252's";
  TempDir dir;
  WideFiles files(dir);
  files.Directory(L"d\u00e9p\u00f4t");
  files.File(L"d\u00e9p\u00f4t\\h\u00f4te.fyl",
             "[INCLUDE caf\xC3\xA9.fyl]\nH FLOAT C D 8 1 host\n[BINDINGS]\n");
  files.File(L"d\u00e9p\u00f4t\\caf\u00e9.fyl", "I FLOAT C D 8 1 inc\n[BINDINGS]\n");
  TempDir elsewhere;
  ScopedCurrentDir cd(elsewhere.path());
  const struct {
    const char* what;
    std::string path;
    int result;
    const char* host;
    const char* included;
  } cases[] = {
      {"UTF-8", "\\d\xC3\xA9p\xC3\xB4t\\h\xC3\xB4te.fyl", 1, "FLOAT|host|||1",
       "FLOAT|inc|||1"},
      // The path beside it joins two spellings, and opens in neither reading.
      {"Windows-1252", "\\d\xE9p\xF4t\\h\xF4te.fyl", 1, "FLOAT|host|||1", "-"},
      {"UTF-8 that names no file", "\\d\xC3\xA9p\xC3\xB4t\\h\xC3\xB4tel.fyl", 0, "-",
       "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable table;
    EXPECT_EQ(table.Load("[ALL]", dir.path() + c.path), c.result);
    EXPECT_EQ(table.Find("H"), c.host);
    EXPECT_EQ(table.Find("I"), c.included);
  }
#endif
}

}  // namespace
