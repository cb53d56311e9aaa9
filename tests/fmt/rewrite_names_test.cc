// `fyl fmt --write` and `fyl check --fix` rewrite a file by a name that is
// not ASCII (and `fyl fmt` reads it), given as the load takes it: on Windows in its ANSI
// spelling or in UTF-8, which the load opens when the ANSI reading names no file, and so
// for a name that has no ANSI spelling at all. The new text replaces the file and nothing
// is left beside it. The files are made by their wide names on Windows, so that they are
// exactly the characters meant whatever the code page; elsewhere a name is bytes, its
// UTF-8 ones.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using fyl_test::RunTool;
using fyl_test::TempDir;
using fyl_test::ToolRun;

// The file's path in the scratch directory, by the characters of its name.
fs::path NamedIn(const TempDir& dir, const std::wstring& wide, const std::string& utf8) {
#if defined(_WIN32)
  (void)utf8;
  return fs::path(dir.path()) / fs::path(wide);
#else
  (void)wide;
  return fs::path(dir.path()) / utf8;
#endif
}

void WriteBytes(const fs::path& path, const std::string& text) {
#if defined(_WIN32)
  FILE* file = _wfopen(path.c_str(), L"wb");
#else
  FILE* file = fopen(path.c_str(), "wb");
#endif
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fwrite(text.data(), 1, text.size(), file), text.size());
  EXPECT_EQ(fclose(file), 0);
}

std::string ReadBytes(const fs::path& path) {
#if defined(_WIN32)
  FILE* file = _wfopen(path.c_str(), L"rb");
#else
  FILE* file = fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) return "(cannot be read)";
  std::string text;
  char block[4096];
  for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
    text.append(block, got);
  fclose(file);
  return text;
}

TEST(RewriteNames, AFileByANonAsciiNameIsReadAndRewritten) {
  const struct {
    const char* what;
    std::wstring wide;     // the file's name
    std::string utf8;      // the same name in UTF-8
    std::string argument;  // the name the tool is given
  } names[] = {
    {"Latin, in UTF-8", L"caf\u00e9.fyl", "caf\xC3\xA9.fyl", "caf\xC3\xA9.fyl"},
#if defined(_WIN32)
    {"Latin, in the ANSI spelling", L"caf\u00e9.fyl", "caf\xC3\xA9.fyl", "caf\xE9.fyl"},
#endif
    {"Greek, which Windows-1252 has not", L"\u03c9.fyl", "\xCF\x89.fyl", "\xCF\x89.fyl"},
    {"Japanese, which Windows-1252 has not", L"\u65e5\u672c.fyl",
     "\xE6\x97\xA5\xE6\x9C\xAC.fyl", "\xE6\x97\xA5\xE6\x9C\xAC.fyl"},
  };
  const std::string kUnformatted = "A   FLOAT\n[BINDINGS]\n";
  const std::string kFormatted = "A FLOAT\n[BINDINGS]\n";
  const struct {
    std::vector<std::string> call;  // the name is added
    std::string before, after, out;
    const char* told;  // on stderr, after which the name and a newline
  } commands[] = {
      {{"fmt", "--write"}, kUnformatted, kFormatted, "", nullptr},
      {{"fmt"}, kUnformatted, kUnformatted, kFormatted, nullptr},
      {{"check", "--fix"},
       "A  Float  ANALOG  TRUE  8  2  degC  T  TT-1\n[BINDINGS]\n",
       "A  FLOAT  ANALOG  TRUE  8  2  degC  T  TT-1\n[BINDINGS]\n",
       "",
       "fixed 1 finding in "},
  };
#if defined(_WIN32)
  ASSERT_EQ(GetACP(), 1252u) << "the ANSI spelling here is Windows-1252's";
#endif
  for (const auto& name : names) {
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(name.what) + ", " + command.call[0] +
                   (command.call.size() > 1 ? " " + command.call[1] : ""));
      TempDir dir;
      const fs::path file = NamedIn(dir, name.wide, name.utf8);
      WriteBytes(file, command.before);
      std::vector<std::string> call = command.call;
      call.push_back(name.argument);
      ToolRun run = RunTool(dir.path(), call);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, command.out);
      EXPECT_EQ(run.err, command.told ? command.told + name.argument + "\n" : "");
      EXPECT_EQ(ReadBytes(file), command.after);
      std::vector<fs::path::string_type> left;
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().native());
      }
      EXPECT_EQ(left, std::vector<fs::path::string_type>{file.filename().native()})
          << "a file was left beside it, or it was renamed";
      // The scratch directory's removal goes by ANSI names, which these
      // have not on Windows.
      std::error_code error;
      for (const fs::path::string_type& each : left)
        fs::remove(fs::path(dir.path()) / each, error);
    }
  }
}

}  // namespace
