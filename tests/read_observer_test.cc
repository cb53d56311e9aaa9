// The reader's observer: what it is told, in which order, and that listening
// changes nothing of the load.

#include "reader/read_observer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbfast.h"
#include "reader/binding_line.h"
#include "reader/definition_file_reader.h"
#include "reader/line_reader.h"
#include "reader/token_scanner.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using fyl_test::ScopedCurrentDir;
using fyl_test::TempDir;
using fyl_test::TestTable;

std::string Text(const char* text, size_t length) {
  return std::string(text, length);
}

// Writes every event as one line.
class EventLog : public fyl::ReadObserver {
 public:
  std::vector<std::string> events;

  void FileOpened(const char* path, int nested) override {
    Add("open " + fs::path(path).filename().string() + (nested ? " nested" : ""));
  }
  void FileFailed(const char* path, int nested) override {
    Add("fail " + fs::path(path).filename().string() + (nested ? " nested" : ""));
  }
  void FileClosed(const char* path, int, int result) override {
    Add("close " + fs::path(path).filename().string() + " " + std::to_string(result));
  }
  void ByteOrderMarkFound(fyl::ByteOrderMark mark) override {
    Add("mark " + std::to_string(mark));
  }
  void LineRead(fyl::ReadPass pass, const fyl::Line& line, fyl::LineKind kind) override {
    static const char* const kKinds[] = {"comment", "short",      "header",
                                         "include", "definition", "binding"};
    Add(std::string(pass == fyl::kHeaderPass ? "header " : "bindings ") +
        std::to_string(line.number) + " " + kKinds[kind]);
  }
  void LineCut(const fyl::Line& line, size_t writtenLength) override {
    Add("cut " + std::to_string(line.number) + " " + std::to_string(writtenLength));
  }
  void NoBindingsHeader(int lineCount) override {
    Add("no header after " + std::to_string(lineCount));
  }
  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* written, const char* tried, const char* found,
                   const fyl::IncludeSpans&) override {
    static const char* const kOutcomes[] = {"as written",       "beside",
                                            "not found",        "no path",
                                            "in included file", "device name"};
    auto name = [](const char* path) {
      return path == nullptr ? std::string("-") : fs::path(path).filename().string();
    };
    Add("include " + std::to_string(line.number) + " " + kOutcomes[outcome] + " " +
        name(written) + " " + name(tried) + " " + name(found));
  }
  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem problem, bool passes,
                       const fyl::BindingSpans&) override {
    Add("binding " + std::to_string(line.number) + " " +
        (binding == nullptr
             ? "problem " + std::to_string(problem)
             : std::string(binding->name) + (passes ? " passes" : " fails")));
  }
  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row, const fyl::ItemSpans&) override {
    static const char* const kOutcomes[] = {"quoted",      "too long", "only variant",
                                            "made",        "counted",  "not counted",
                                            "store failed"};
    Add("item " + Text(text, length) + " " + kOutcomes[outcome] +
        (row == nullptr ? "" : " " + fyl_test::RowText(*row)));
  }
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite write, const fyl::DefinitionRow* before,
                         const fyl::DefinitionRow* after) override {
    static const char* const kWrites[] = {"nothing", "insert", "update", "failed"};
    std::string event = "define " + std::to_string(line.number) + " " + kWrites[write] +
                        " tokens " + std::to_string(scan.count);
    if (before != nullptr) event += " from " + fyl_test::RowText(*before);
    if (after != nullptr) event += " to " + fyl_test::RowText(*after);
    Add(event);
  }

 private:
  void Add(const std::string& event) { events.push_back(event); }
};

TEST(ReadObserverTest, EventsComeInReadingOrder) {
  TempDir dir;
  dir.Write("inc.fyl",
            "[INCLUDE other.fyl]\n"
            "A FLOAT C FALSE 10 3 u v w\n"
            "[BINDINGS]\n");
  std::string main = dir.Write("main.fyl",
                               "// main\n"
                               "[INCLUDE inc.fyl]\n"
                               "[INCLUDE gone.fyl]\n"
                               "A INT\n"
                               "  #x\n"
                               "[BINDINGS]\n"
                               "P = A, \"Q\", #v, B.C[1]\n"
                               "no equals\n"
                               "x");
  TestTable table;
  EventLog log;
  ASSERT_EQ(table.Load("P", main, &log), 1);
  const std::vector<std::string> expected = {
      "open main.fyl",
      "header 1 comment",
      "header 2 include",
      "include 2 beside inc.fyl inc.fyl inc.fyl",
      "open inc.fyl nested",
      "header 1 include",
      "include 1 in included file - - -",
      "header 2 definition",
      "header 3 header",
      "define 2 insert tokens 9 to A type=FLOAT class=C length=10 prec=3 count=-1 "
      "falseFlag=1 text1=u text2=v text3=w",
      "close inc.fyl 1",
      "header 3 include",
      "include 3 not found gone.fyl gone.fyl -",
      "header 4 definition",
      "header 5 definition",
      "header 6 header",
      "bindings 7 binding",
      "binding 7 P passes",
      "item A counted A type=FLOAT class=C length=10 prec=3 falseFlag=1 text1=u "
      "text2=v text3=w",
      "item Q quoted",
      "item #v only variant",
      "item B.C[1] made B.C",
      "bindings 8 binding",
      "binding 8 problem 1",
      "bindings 9 short",
      "define 4 update tokens 2 from A type=FLOAT class=C length=10 prec=3 "
      "falseFlag=1 text1=u text2=v text3=w to A type=INT class=C length=10 prec=-1 "
      "text1=u text2=v text3=w",
      "define 5 nothing tokens 1",
      "close main.fyl 1",
  };
  EXPECT_EQ(log.events, expected);
}

TEST(ReadObserverTest, FilesThatFailAndFilesWithoutHeader) {
  TempDir dir;
  std::string main = dir.Write("main.fyl", "\xEF\xBB\xBF[BINDINGS]\n");
  TestTable table;
  EventLog log;
  EXPECT_EQ(table.Load("[ALL]", main, &log), 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{
                            "open main.fyl",
                            "mark 1",
                            "header 1 definition",
                            "no header after 1",
                            "close main.fyl 0",
                        }));
  log.events.clear();
  EXPECT_EQ(table.Load("[ALL]", dir.PathOf("none.fyl"), &log), 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"fail none.fyl"}));
}

// The bytes an observer is shown are the file's, each file's before it is
// named, whatever the blocks they were read in.
class BytesLog : public fyl::ReadObserver {
 public:
  std::vector<std::string> files;  // "name=bytes", in reading order

  void FileBytes(const char* data, size_t size) override { pending_.append(data, size); }
  void FileOpened(const char* path, int) override { Take(path); }
  void FileFailed(const char* path, int) override { Take(path); }

 private:
  void Take(const char* path) {
    files.push_back(fs::path(path).filename().string() + "=" + pending_);
    pending_.clear();
  }
  std::string pending_;
};

TEST(ReadObserverTest, ShowsTheBytesEachFileWasReadFrom) {
  TempDir dir;
  const std::string inc = "B INT\n" + std::string(5000, 'x') + "\n[BINDINGS]\nP = B";
  const std::string main = "[INCLUDE inc.fyl]\nA FLOAT\n[BINDINGS]\nP = A\n";
  dir.Write("inc.fyl", inc);
  const std::string path = dir.Write("main.fyl", main);
  const std::vector<std::string> expected = {"main.fyl=" + main, "inc.fyl=" + inc};
  for (size_t block : {1, 7, 2048, 0}) {
    SCOPED_TRACE(block);
    fyl::SetReadBlockSizeForTesting(block);
    TestTable table;
    BytesLog log;
    EXPECT_EQ(table.Load("[ALL]", path, &log), 1);
    EXPECT_EQ(log.files, expected);
  }
  fyl::SetReadBlockSizeForTesting(0);
}

// Whatever the observer is told, the table comes out as without it.
TEST(ReadObserverTest, ListeningChangesNothing) {
  const fs::path roots[] = {fs::path(FYL_SOURCE_DIR) / "examples",
                            fs::path(FYL_SOURCE_DIR) / "tests/fixtures/check",
                            fs::path(FYL_SOURCE_DIR) / "tests/fixtures/tool"};
  int files = 0;
  for (const fs::path& root : roots) {
    ScopedCurrentDir cd(root.string());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".fyl") continue;
      for (const char* filter :
           {"[ALL]", "PLANT SERVICE", static_cast<const char*>(nullptr)}) {
        TestTable plain, observed;
        EventLog log;
        std::string path = fs::relative(entry.path(), root).string();
        int a = plain.Load(filter, path);
        int b = observed.Load(filter, path, &log);
        EXPECT_EQ(a, b) << path;
        EXPECT_EQ(plain.Dump(), observed.Dump()) << path;
        EXPECT_FALSE(log.events.empty()) << path;
      }
      ++files;
    }
  }
  EXPECT_GT(files, 20);
}

// A canonical form of a scan report: each token as taken, "+rest" for the
// rest of its run read on, "!" when saturated; then where the scan stopped
// and what stood after the ninth token.
std::string Report(const std::string& line) {
  char name[64];
  char flagToken[16];
  fyl::DefinitionRow row;
  std::memset(&row, 0, sizeof row);
  fyl::DefinitionScan scan;
  int count =
      fyl::ScanDefinitionLine(line.data(), line.size(), name, &row, flagToken, &scan);
  std::string out;
  EXPECT_EQ(count, scan.count) << line;
  for (int i = 0; i < scan.count; ++i) {
    const fyl::ScannedToken& t = scan.tokens[i];
    if (i > 0) out += " ";
    out += Text(t.text, t.length);
    if (t.runLength > t.length)
      out += "+" + Text(t.text + t.length, t.runLength - t.length);
    if (t.saturated) out += "!";
  }
  if (scan.stop != nullptr) out += " stop[" + Text(scan.stop, scan.stopLength) + "]";
  if (scan.rest != nullptr) out += " rest[" + Text(scan.rest, scan.restLength) + "]";
  return out;
}

TEST(ScanReportTest, TellsWhatTheScanMet) {
  const std::string longText(70, 't');
  const struct {
    std::string line, report;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"A", "A"},
      {"A B C D 8 2 x y z", "A B C D 8 2 x y z"},
      {"  A\tB  ", "A B"},
      {"A ABCDEFGHIJKLMNOPQRST C", "A ABCDEFGHIJKLMNO+PQRST PQRST C"},
      {"A B C D 8.5 2", "A B C D 8+.5 stop[.5 2]"},
      {"A B C D x 2 u", "A B C D stop[x 2 u]"},
      {"A B C D 99999999999 -99999999999 u", "A B C D 99999999999! -99999999999! u"},
      {"A B C D 2147483647 -2147483648", "A B C D 2147483647 -2147483648"},
      {"A B C D 2147483648 -0002147483649", "A B C D 2147483648! -0002147483649!"},
      {"A B C D 8 2 x y z and more  ", "A B C D 8 2 x y z rest[and more]"},
      {"A B C D 8 2 x y " + longText, "A B C D 8 2 x y " + longText.substr(0, 63) + "+" +
                                          longText.substr(63) + " rest[" +
                                          longText.substr(63) + "]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Report(c.line), c.report) << c.line;
}

TEST(ScanReportTest, ReadsTheSameAsThePlainScan) {
  const char* const lines[] = {
      "A B C D 8 2 x y z",
      "A ABCDEFGHIJKLMNOPQRST C FALSE 1 1",
      "A B C D 8.5 2",
      "A B C D -x",
      "A B C D 99999999999 +7 u",
      "#v FLOAT",
      "A#b#c FLOAT ANALOG TRUE 4",
      "A B C D 8 2 x y z w",
  };
  for (const char* line : lines) {
    char nameA[64] = {}, nameB[64] = {}, flagTokenA[16] = {}, flagTokenB[16] = {};
    fyl::DefinitionRow a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    fyl::DefinitionScan scan;
    size_t length = std::strlen(line);
    int plain = fyl::ScanDefinitionLine(line, length, nameA, &a, flagTokenA);
    int reported = fyl::ScanDefinitionLine(line, length, nameB, &b, flagTokenB, &scan);
    EXPECT_EQ(plain, reported) << line;
    EXPECT_EQ(std::string(nameA), std::string(nameB)) << line;
    EXPECT_EQ(std::string(flagTokenA), std::string(flagTokenB)) << line;
    EXPECT_EQ(fyl_test::RowText(a), fyl_test::RowText(b)) << line;
  }
}

TEST(LineReaderTest, TellsTheLengthOfACutLine) {
  const struct {
    std::string text;
    size_t cut;
  } cases[] = {
      {std::string(2046, 'a') + "\n", 0},       {std::string(2047, 'a') + "\n", 2047},
      {std::string(2046, 'a') + "\r\n", 0},     {std::string(2047, 'a') + "\r\n", 2047},
      {std::string(3000, 'a') + "\nb\n", 3000}, {std::string(2047, 'a'), 0},
      {std::string(2048, 'a'), 2048},           {"\n", 0},
  };
  for (const auto& c : cases) {
    fyl::FileText file = {const_cast<char*>(c.text.data()), c.text.size(), false};
    fyl::LineReader reader(file);
    fyl::Line line;
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ(reader.CutLength(line), c.cut) << c.text.size();
  }
}

TEST(LineReaderTest, FindsByteOrderMarks) {
  const struct {
    std::string text;
    fyl::ByteOrderMark mark;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "A",
       fyl::kUtf8Mark},
      {"\xEF\xBB\xBF", fyl::kUtf8Mark},
      {"\xEF\xBB", fyl::kNoByteOrderMark},
      {"\xFF\xFE"
       "A",
       fyl::kUtf16LittleEndianMark},
      {"\xFE\xFF", fyl::kUtf16BigEndianMark},
      {"A\xEF\xBB\xBF", fyl::kNoByteOrderMark},
      {"", fyl::kNoByteOrderMark},
  };
  for (const auto& c : cases) {
    fyl::FileText file = {const_cast<char*>(c.text.data()), c.text.size(), false};
    EXPECT_EQ(fyl::FindByteOrderMark(file), c.mark) << c.text;
  }
}

TEST(BindingLineTest, DescribesWhyALineDoesNotScan) {
  const struct {
    const char* text;
    fyl::BindingLineProblem problem;
  } cases[] = {
      {"P = A", fyl::kBindingLineScans},      {"P =  ", fyl::kBindingLineScans},
      {"P A", fyl::kBindingLineNoEquals},     {"= A", fyl::kBindingLineNothingBefore},
      {"P =", fyl::kBindingLineNothingAfter},
  };
  for (const auto& c : cases) {
    fyl::Line line = {c.text, std::strlen(c.text), true, 1};
    fyl::BindingLine binding;
    EXPECT_EQ(fyl::DescribeBindingLine(line), c.problem) << c.text;
    EXPECT_EQ(fyl::ScanBindingLine(line, &binding), c.problem == fyl::kBindingLineScans)
        << c.text;
  }
}

}  // namespace
