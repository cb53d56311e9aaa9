// `fyl check` as a person and a CI job run it: a fixture of
// tests/fixtures/check/ for each kind it reports, each with its text and its
// SARIF golden output; then the calls around them: JSON, --werror in each
// format, several files, standard input, colour, suppression on the command
// line and in the file, and the shipped example. FYL_UPDATE_GOLDEN=1 in the
// environment rewrites the golden files from the tool's output instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reader/file_read.h"
#include "reader/line_reader.h"
#include "temp_dir.h"
#include "tool_runner.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "child_process.h"
#endif

namespace {

using fyl_test::GoldenCase;
using fyl_test::RunTool;
using fyl_test::ToolRun;

class CheckGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CheckGoldenTest, PrintsItsGoldenOutput) {
  fyl_test::ExpectGoldenOutput(GetParam());
}

std::string TestName(const ::testing::TestParamInfo<GoldenCase>& info) {
  return fyl_test::TestNameOf(info.param.name);
}

const char* const kDirectory = "tests/fixtures/check";

// A fixture of a kind, NAME.fyl, with what it needs on the command line.
struct KindCase {
  std::string name;
  int status;                             // 1 for warnings, 2 for errors
  std::vector<std::string> options = {};  // before the file
  std::string file = "";                  // NAME.fyl unless given
};

const KindCase kKinds[] = {
    {"clean", 0},
    // Definition lines.
    {"token-cut", 1},
    {"token-cut-bytes", 1},  // widths in bytes: cuts inside a character
    {"unicode-space", 1},
    {"empty-name-part", 1},
    {"number-cut", 1},
    {"not-a-number", 1},
    {"number-range", 1},
    {"extra-tokens", 1},
    {"float-case", 1},
    {"flag-case", 1},
    {"name-only", 1},
    {"redefinition", 1},
    {"duplicate-definition", 1},
    {"defines-nothing", 1},
    {"indented-comment", 1},
    {"inline-comment", 1},
    {"marker", 1},
    {"foreign-comment", 1},
    {"comma-in-name", 1},
    {"binding-in-header", 1},
    {"float-word", 1},
    {"flag-word", 1},
    {"comment-syntaxes", 1},
    {"hash-include", 1},
    {"header-form", 2},
    {"header-singular", 2},
    // The file's bytes and lines.
    {"no-bindings-header", 2},
    {"nul-byte", 1},
    {"cr-line-end", 2},
    {"byte-order-mark", 1},
    {"long-line", 1},
    {"unreadable", 2, {}, "missing.fyl"},
    // Include lines.
    {"include-not-found", 1},
    {"include-no-path", 1},
    {"include-no-header", 1},
    {"include-nested", 1},
    {"include-self", 1},
    {"include-repeated", 1},
    {"include-directory", 1},  // not found, whether it opens (POSIX) or not (Windows)
    {"include-device-name", 1},
    {"include-trailing-text", 1},
    {"include-override", 0, {"--enable", "include-override"}},  // a note, off by default
    {"include-non-ascii", 1},  // a note, and a warning for the path found nowhere
    {"include-quoted", 1},
    {"include-nested-name", 1},
#if defined(__linux__)  // /proc/self/mem opens, and fails at its first byte
    {"include-unreadable", 2},
#endif
#if !defined(_WIN32)  // where "beside" means up to the last "/"
    {"include-shadowed", 1, {}, "shadowed/include-shadowed.fyl"},
#endif
    // Binding lines.
    {"header-trailing-text", 1},
    {"header-repeated", 1},
    {"binding-separator", 1},
    {"binding-no-scan", 1},
    {"binding-empty", 1},
    {"binding-name-long", 1},
    {"binding-name-padding", 1},  // the whitespace before "=" or "," made it long
    {"binding-name-space", 1},
    {"binding-name-blank", 1},
    {"item-list-start", 1},
    {"item-quoted", 1},
    {"item-long", 1},
    {"item-variant", 1},
    {"item-empty", 1},
    {"item-missing-comma", 1},
    {"item-qualifier-blank", 1},  // blanks inside brackets are stripped: no report
    {"item-space-dot", 1},
    {"item-bracket", 1},
    // Across the load, and the in-file switches.
    {"unknown-name", 1},
    {"suggestion-form", 1},
    {"fallback-near-miss", 1},
    {"filter-forms", 1, {"--filter", "PLANT ALL HMI SERVICE,ARCHIVE"}},
    {"unused-filter", 1, {"--filter", "PLANT SERVCE MAINTENANCE"}},
    {"bad-switch", 1},
    {"unused-switch", 1},
};

// Each kind's fixture twice: as text, NAME.expected, and as SARIF,
// NAME.sarif.
std::vector<GoldenCase> KindCases() {
  std::vector<GoldenCase> cases;
  for (const KindCase& kind : kKinds) {
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
    std::string file = kind.file.empty() ? kind.name + ".fyl" : kind.file;
    std::vector<std::string> text = arguments, sarif = arguments;
    text.push_back(file);
    sarif.insert(sarif.end(), {"--format", "sarif", file});
    std::string golden = std::string(kDirectory) + "/" + kind.name;
    cases.push_back({kind.name, kDirectory, text, golden + ".expected", kind.status});
    cases.push_back(
        {kind.name + "-sarif", kDirectory, sarif, golden + ".sarif", kind.status});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Kind, CheckGoldenTest, ::testing::ValuesIn(KindCases()),
                         TestName);

std::string Golden(const std::string& name) {
  return std::string(kDirectory) + "/calls/" + name;
}

const GoldenCase kCalls[] = {
    {"json",
     kDirectory,
     {"check", "--format", "json", "redefinition.fyl"},
     Golden("redefinition.json"),
     1},
    {"json_clean",
     kDirectory,
     {"check", "--format=json", "clean.fyl"},
     Golden("clean.json"),
     0},
    {"json_include_chain",
     kDirectory,
     {"check", "--format", "json", "calls/chain.fyl"},
     Golden("chain.json"),
     1},
    {"text_include_chain",
     kDirectory,
     {"check", "calls/chain.fyl"},
     Golden("chain.expected"),
     1},
    // --werror: errors, and exit status 2, in every format.
    {"werror_text",
     kDirectory,
     {"check", "--werror", "flag-case.fyl"},
     Golden("werror.expected"),
     2},
    {"werror_json",
     kDirectory,
     {"check", "--werror", "--format", "json", "flag-case.fyl"},
     Golden("werror.json"),
     2},
    {"werror_sarif",
     kDirectory,
     {"check", "--werror", "--format", "sarif", "flag-case.fyl"},
     Golden("werror.sarif"),
     2},
    // Several files, each loaded on its own, in the order given, and one
    // summary.
    {"several",
     kDirectory,
     {"check", "flag-case.fyl", "clean.fyl", "name-only.fyl"},
     Golden("several.expected"),
     1},
    {"several_sarif",
     kDirectory,
     {"check", "--format", "sarif", "flag-case.fyl", "name-only.fyl"},
     Golden("several.sarif"),
     1},
    // Standard input, whose includes are found from the current directory.
    {"stdin",
     kDirectory,
     {"check", "-"},
     Golden("stdin.expected"),
     1,
     "tests/fixtures/check/include-trailing-text.fyl"},
    // Read from memory: no temporary folder is needed, so none that is
    // missing can fail the check.
    {"stdin_without_temporary_folder",
     kDirectory,
     {"check", "-"},
     Golden("stdin.expected"),
     1,
     "tests/fixtures/check/include-trailing-text.fyl",
     {"TMPDIR=/nonexistent/fyl-no-such-folder", "TMP=/nonexistent", "TEMP=/nonexistent"}},
    {"color",
     kDirectory,
     {"check", "--color=always", "calls/chain.fyl"},
     Golden("color.expected"),
     1},
    // Suppression: on the command line, and by the file's own switches.
    {"allow",
     kDirectory,
     {"check", "--allow", "flag-case", "flag-case.fyl"},
     Golden("empty"),
     0},
    {"deny",
     kDirectory,
     {"check", "--deny", "name-only", "flag-case.fyl", "name-only.fyl"},
     Golden("deny.expected"),
     2},
    {"switches",
     kDirectory,
     {"check", "calls/switches.fyl"},
     Golden("switches.expected"),
     2},
    {"switches_allowed",
     kDirectory,
     {"check", "--allow", "redefinition", "calls/switches.fyl"},
     Golden("switches-allowed.expected"),
     2},
    {"list_kinds", kDirectory, {"check", "--list-kinds"}, Golden("kinds.txt"), 0},
    // The shipped example passes the strictest call.
    {"plant", "examples", {"check", "--werror", "plant.fyl"}, Golden("empty"), 0},
    // With its project file, fyl.toml, which holds for the file it includes.
    {"plant_project_file",
     "examples",
     {"check", "--werror", "plant.fyl", "common.fyl"},
     Golden("empty"),
     0},
    {"plant_sarif",
     "examples",
     {"check", "--werror", "--format", "sarif", "plant.fyl"},
     Golden("plant.sarif"),
     0},
};
INSTANTIATE_TEST_SUITE_P(Call, CheckGoldenTest, ::testing::ValuesIn(kCalls), TestName);

// Lines longer than a line holds, where the reader meets their ends: at the
// cut (2047 characters with the newline), at the end of the first window it
// fills (the carried part and one block) and of the block after it, a
// carriage return and its line feed on either side of an edge, and lines far
// longer, of text and of zero bytes. The message counts what the file holds
// and quotes the dropped rest from the file's bytes, shortened; the reader
// goes on at the next line.
TEST(CheckLongLineTest, CountsAndQuotesWhatTheCutDrops) {
  const size_t kCut = fyl::kMaxLineLength;
  const size_t kWindow = fyl::kReadCarrySize + fyl::kReadBlockSize;
  const std::string kHeader = "[BINDINGS]\n";
  struct Case {
    const char* what;
    std::string before;  // the lines before the long one
    size_t length;       // the long line's characters before its line end
    std::string end;     // "\n", "\r\n", or "" at the end of the file
    bool zeros = false;  // zero bytes throughout, else a comment of digits
  };
  const Case cases[] = {
      {"fits with its newline", "", kCut - 1, "\n"},
      {"fits at the end of the file", kHeader, kCut, ""},
      {"only its newline is cut", "", kCut, "\n"},
      {"one character over", "", kCut + 1, "\n"},
      {"one character over at the end of the file", kHeader, kCut + 1, ""},
      {"line feed at the window's last byte", "", kWindow - 1, "\n"},
      {"line feed at the next block's first byte", "", kWindow, "\n"},
      {"carriage return and line feed across the edge", "", kWindow - 1, "\r\n"},
      {"line feed at the second block's first byte", "", kWindow + fyl::kReadBlockSize,
       "\n"},
      {"carriage return and line feed across the second edge", "",
       kWindow + fyl::kReadBlockSize - 1, "\r\n"},
      {"longer than a block, at the end of the file", kHeader, 70000, ""},
      {"bindings section: line feed at the window's edge", kHeader,
       kWindow - kHeader.size(), "\n"},
      {"bindings section: longer than a block", kHeader, 200000, "\r\n"},
      {"zero bytes", "", 300000, "\n", true},
      {"32 MiB of zero bytes and nothing else", "", 32u << 20, "", true},
  };
  const std::string kTail = "Tail  float  ANALOG  TRUE  8  2  bar  x  y\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line(c.length, '\0');
    if (!c.zeros) {
      // A comment whose kept part is all 'k' and whose rest counts digits,
      // so that a quote of other bytes shows.
      for (size_t i = 0; i < c.length; ++i) {
        line[i] = i == 0     ? '#'
                  : i < kCut ? 'k'
                             : static_cast<char>('0' + (i - kCut) % 10);
      }
    }
    const bool atEnd = c.end.empty();
    const bool headerPass = c.before.find(kHeader) == std::string::npos;
    std::string text = c.before + line + c.end;
    // In the header section, a line after it that the reader must still
    // find; the file of zero bytes alone has no bindings header.
    if (headerPass && !atEnd) text += kTail;
    if (headerPass && !(atEnd && c.zeros)) text += kHeader;
    fyl_test::TempDir scratch;
    scratch.Write("long.fyl", text);
    const int number =
        static_cast<int>(std::count(c.before.begin(), c.before.end(), '\n')) + 1;
    const std::string at = "long.fyl:" + std::to_string(number) + ":";

    std::string expected;
    const bool cut = c.length > kCut || (c.length == kCut && !atEnd);
    if (c.length == kCut && cut) {
      expected = at +
                 "2047: warning: line is 2047 characters long, and with its newline "
                 "one more than a line holds; its newline is dropped [long-line]";
    } else if (cut) {
      std::string rest = line.substr(kCut, 81);
      std::string shown;
      for (char r : rest) shown += r == '\0' ? std::string("\\x00") : std::string(1, r);
      if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
      size_t dropped = c.length - kCut;
      expected = at + "2048: warning: line is " + std::to_string(c.length) +
                 " characters long; a line holds at most 2047 with its newline, so only "
                 "its first 2047 are read and " +
                 (dropped == 1 ? "the last one, '" + shown + "', is dropped"
                               : "the other " + std::to_string(dropped) + ", '" + shown +
                                     "', are dropped") +
                 " [long-line]";
    }
    ToolRun run = RunTool(scratch.path(), {"check", "long.fyl"});
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::string first;
    std::getline(lines, first);
    if (cut) {
      EXPECT_EQ(first, expected);
    } else {
      EXPECT_EQ(run.out.find("[long-line]"), std::string::npos) << run.out.substr(0, 400);
    }
    if (headerPass && !atEnd) {
      EXPECT_NE(run.out.find("long.fyl:" + std::to_string(number + 1) +
                             ":7: warning: value type 'float'"),
                std::string::npos)
          << "the line after it, in " << run.out.substr(0, 400);
    }
    // However long the line, the report shows a few lines of it.
    EXPECT_LT(run.out.size(), 4096u);
    ToolRun sarif = RunTool(scratch.path(), {"check", "--format", "sarif", "long.fyl"});
    EXPECT_EQ(sarif.status, run.status);
    EXPECT_LT(sarif.out.size(), 32768u);
    if (cut) {
      EXPECT_NE(
          sarif.out.find("line is " + std::to_string(c.length) + " characters long"),
          std::string::npos);
    }
  }
}

// A kind the command line names must exist; the closest one is suggested.
TEST(CheckUsageTest, UnknownKindsAreWrongCalls) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
  };
  const Case cases[] = {
      {{"check", "--allow", "item-qouted", "clean.fyl"},
       "fyl: --allow: no kind is named 'item-qouted'; did you mean 'item-quoted'?"},
      {{"check", "--deny", "frobnicate", "clean.fyl"},
       "fyl: --deny: no kind is named 'frobnicate'"},
      {{"check", "--format", "tsv", "clean.fyl"},
       "fyl: --format: tsv not in {text,json,sarif}"},
      {{"check", "--color", "sometimes", "clean.fyl"},
       "fyl: --color: sometimes not in {auto,always,never}"},
      {{"check"}, "fyl: FILE is required"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(kDirectory, c.arguments);
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.out, "") << c.problem;
    EXPECT_EQ(run.err, std::string(c.problem) +
                           "\nTry 'fyl check --help' for more information.\n");
  }
}

#if !defined(_WIN32)
// Runs the tool in tests/fixtures/check with its standard output on a
// terminal of its own, NO_COLOR empty (as good as unset) unless `setting`
// sets it, and returns what it wrote there.
std::string RunOnTerminal(const std::vector<std::string>& arguments,
                          const char* setting) {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no terminal: " << std::strerror(errno);
    if (terminal >= 0) close(terminal);
    return "";
  }
  fcntl(terminal, F_SETFD, FD_CLOEXEC);
  // The tool's side, which only the tool holds once it runs: so that a read
  // of the terminal ends when the tool does.
  int side = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  fyl_test::ChildProcess tool;
  fyl_test::ProgramCall call{FYL_TOOL_PATH,
                             arguments,
                             std::string(FYL_SOURCE_DIR) + "/" + kDirectory,
                             {setting != nullptr ? setting : "NO_COLOR="}};
  std::string problem = "cannot open the standard handles";
  if (side >= 0 && nothing >= 0) problem = tool.Start(call, nothing, side, nothing);
  if (side >= 0) close(side);
  if (nothing >= 0) close(nothing);
  std::string out;
  if (!problem.empty()) {
    ADD_FAILURE() << problem;
  } else {
    // Read until the tool's side closes (EIO), for a minute at most.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      pollfd ready = {terminal, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the tool ran longer than a minute";
        break;
      }
      int polled = poll(&ready, 1, 100);
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      char buffer[4096];
      ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    problem = tool.Wait(std::chrono::seconds(10), &status);
    if (!problem.empty()) ADD_FAILURE() << "the tool: " << problem;
  }
  close(terminal);
  return out;
}

// --color=auto colours on a terminal, unless NO_COLOR is set; elsewhere it
// never does (the goldens above, written to files, have no colour).
TEST(CheckColorTest, AutoColoursOnATerminalUnlessNoColorIsSet) {
  const std::vector<std::string> call = {"check", "flag-case.fyl"};
  std::string coloured = RunOnTerminal(call, nullptr);
  EXPECT_NE(coloured.find("\033[1;35mwarning:"), std::string::npos) << coloured;
  std::string plain = RunOnTerminal(call, "NO_COLOR=1");
  EXPECT_NE(plain.find("warning: flag 'false'"), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\033'), std::string::npos) << plain;
  std::string never = RunOnTerminal({"check", "--color=never", "flag-case.fyl"}, nullptr);
  EXPECT_EQ(never.find('\033'), std::string::npos) << never;
}
#endif

// docs/check.md lists every kind the tool knows, with its example and fix,
// and only those.
TEST(CheckDocsTest, EveryKindIsDocumented) {
  ToolRun kinds = RunTool(kDirectory, {"check", "--list-kinds"});
  ASSERT_EQ(kinds.status, 0) << kinds.err;
  std::string docs = fyl_test::ReadAll(std::string(FYL_SOURCE_DIR) + "/docs/check.md");
  std::set<std::string> listed;
  std::istringstream lines(kinds.out);
  for (std::string line; std::getline(lines, line);) {
    std::string kind = line.substr(0, line.find(' '));
    listed.insert(kind);
    EXPECT_NE(docs.find("\n| `" + kind + "` "), std::string::npos) << kind;
  }
  // Each row of the tables names a kind of the tool.
  std::istringstream rows(docs);
  for (std::string row; std::getline(rows, row);) {
    if (row.compare(0, 3, "| `") != 0) continue;
    std::string kind = row.substr(3, row.find('`', 3) - 3);
    EXPECT_EQ(listed.count(kind), 1u) << "docs/check.md lists " << kind;
  }
}

}  // namespace
