// Where the reader's events say the parts of a line stand: the include path,
// the binding name and item list, each item's name, variant and qualifiers,
// each token of a definition line. Each case is a file read by the loader;
// a span is shown as "start:text", its text cut from the line the event
// named, and every span is held to what the loader itself made of the line
// (the path it tried, the name of the binding, the row an item bound).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/binding_line.h"
#include "reader/line_reader.h"
#include "reader/read_observer.h"
#include "reader/token_scanner.h"
#include "table/definition_row.h"
#include "test_support.h"

namespace {

using fyl_test::TempDir;
using fyl_test::TestTable;

std::string Shown(const fyl::Line& line, fyl::LineSpan span) {
  if (span.start > span.end || span.end > line.length) return "bad span";
  return std::to_string(span.start) + ":" +
         std::string(line.text + span.start, span.end - span.start);
}

std::string Text(const fyl::Line& line, fyl::LineSpan span) {
  return std::string(line.text + span.start, span.end - span.start);
}

// Writes each event's spans as one line, and each disagreement between a
// span and the loader's own reading as a "wrong" line.
class SpanLog : public fyl::ReadObserver {
 public:
  explicit SpanLog(bool hearsScans = false) : hearsScans_(hearsScans) {}
  std::vector<std::string> events;

  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* writtenPath, const char*, const char*,
                   const fyl::IncludeSpans& spans) override {
    Add("include " + std::to_string(line.number) + " " + Shown(line, spans.path) +
        (spans.closed ? " ]" : ""));
    if (spans.closed && line.text[spans.path.end] != ']') Add("wrong: no ] at its end");
    // The path the reader tried is the span's text, with the newline of a
    // line without "]".
    std::string path = Text(line, spans.path);
    if (!spans.closed && line.newline && spans.path.start < line.length) path += "\n";
    if (outcome == fyl::kIncludeNoPath) {
      if (!path.empty()) Add("wrong: a path where the reader found none");
    } else if (outcome != fyl::kIncludeInIncludedFile && path != writtenPath) {
      Add("wrong: the reader tried '" + std::string(writtenPath) + "'");
    }
  }

  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem, bool,
                       const fyl::BindingSpans& spans) override {
    line_ = line;
    Add("binding " + std::to_string(line.number) + " name " + Shown(line, spans.name) +
        " = " + std::to_string(spans.equals) + " items " + Shown(line, spans.items) +
        (binding == nullptr ? " (does not scan)" : ""));
    if (binding == nullptr) return;
    if (Text(line, spans.name).substr(0, fyl::kNameSize - 1) != binding->name &&
        !binding->nameTooLong) {
      Add("wrong: the binding is named '" + std::string(binding->name) + "'");
    }
    if (line.text + spans.items.start != binding->items) Add("wrong: the items start");
  }

  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row, const fyl::ItemSpans& spans) override {
    const fyl::Line& line = line_;
    Add("item " + Shown(line, spans.written) + " name " + Shown(line, spans.name) +
        " variant " + Shown(line, spans.variant) + " qualifiers " +
        Shown(line, spans.qualifiers));
    if (line.text + spans.written.start != text ||
        spans.written.end - spans.written.start != length) {
      Add("wrong: the item as written");
    }
    if (row == nullptr || outcome == fyl::kItemQuoted) return;
    // The row the item bound has the name made of the span's name without
    // its brackets, and the span's variant.
    const std::string name = Text(line, spans.name);
    std::vector<char> stripped(name.size() + 1);
    fyl::StripBrackets(name.data(), name.size(), stripped.data());
    if (std::string(stripped.data()) != row->name ||
        Text(line, spans.variant) != row->variant) {
      Add("wrong: the item bound '" + std::string(row->name) + row->variant + "'");
    }
  }

  bool HearsDefinitionScans() const override { return hearsScans_; }
  void DefinitionLineScanned(const fyl::Line& line,
                             const fyl::DefinitionScan& scan) override {
    Add("scanned " + std::to_string(line.number) + Tokens(line, scan));
  }
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite, const fyl::DefinitionRow*,
                         const fyl::DefinitionRow*) override {
    Add("applied " + std::to_string(line.number) + Tokens(line, scan));
  }

 private:
  static std::string Tokens(const fyl::Line& line, const fyl::DefinitionScan& scan) {
    std::string tokens;
    for (int i = 0; i < scan.count; ++i) {
      const fyl::ScannedToken& token = scan.tokens[i];
      const size_t start = (size_t)(token.text - line.text);
      tokens += " " + Shown(line, fyl::LineSpan{start, start + token.length});
    }
    return tokens;
  }
  void Add(const std::string& event) { events.push_back(event); }

  bool hearsScans_;
  fyl::Line line_ = {};
};

struct SpanCase {
  const char* what;
  std::string text;  // the file; bindings count under the filter "P"
  std::vector<std::string> spans;
};

void ExpectSpans(const SpanCase& c, bool hearsScans = false) {
  SCOPED_TRACE(c.what);
  TestTable table;
  SpanLog log(hearsScans);
  table.LoadText("P", c.text, &log);
  EXPECT_EQ(log.events, c.spans);
}

TEST(SpansTest, IncludePaths) {
  const std::string longPath(2100, 'p');
  const SpanCase cases[] = {
      {"a path in brackets", "[INCLUDE a.fyl]\n[BINDINGS]\n", {"include 1 9:a.fyl ]"}},
      {"blanks and tabs before the path are skipped, those in it and after it kept",
       "[INCLUDE \t  my file.fyl  ]  x\n[BINDINGS]\n",
       {"include 1 12:my file.fyl   ]"}},
      {"the first ']' ends the path, a '[' belongs to it",
       "[INCLUDE [a]b]\n[BINDINGS]\n",
       {"include 1 9:[a ]"}},
      {"without ']' the path runs to the line's end and takes its newline",
       "[INCLUDE a.fyl  \n[BINDINGS]\n",
       {"include 1 9:a.fyl  "}},
      {"a carriage return before the line feed belongs to the line end",
       "[INCLUDE a.fyl\r\n[INCLUDE b.fyl]\r\n[BINDINGS]\r\n",
       {"include 1 9:a.fyl", "include 2 9:b.fyl ]"}},
      {"no path: empty brackets, or only blanks to the line's end",
       "[INCLUDE ]\n[INCLUDE   \n[BINDINGS]\n",
       {"include 1 9: ]", "include 2 11:"}},
      {"the last line without a newline", "[INCLUDE a.fyl", {"include 1 9:a.fyl"}},
      {"a path cut with its line at 2047 characters",
       "[INCLUDE " + longPath + "]\n[BINDINGS]\n",
       {"include 1 9:" + longPath.substr(0, fyl::kMaxLineLength - 9)}},
  };
  for (const SpanCase& c : cases) ExpectSpans(c);
}

TEST(SpansTest, IncludeLinesOfAnIncludedFile) {
  TempDir dir;
  dir.Write("inc.fyl", "[INCLUDE  other.fyl]\n[BINDINGS]\n");
  const std::string main = dir.Write("main.fyl", "[INCLUDE inc.fyl]\n[BINDINGS]\n");
  TestTable table;
  SpanLog log;
  table.Load("P", main, &log);
  EXPECT_EQ(log.events, (std::vector<std::string>{"include 1 9:inc.fyl ]",
                                                  "include 1 10:other.fyl ]"}));
}

TEST(SpansTest, BindingLines) {
  const std::string longName(70, 'N');
  const std::string longItem(70, 'x');
  // Items to the reader's cut, the last "ABCD" cut after "ABC": the line
  // keeps 2047 characters.
  std::string cut = "P = ";
  while (cut.size() < 2100) cut += "ABCD, ";
  const SpanCase cases[] = {
      {"name, '=' and items",
       "[BINDINGS]\nP = A, B\n",
       {"binding 2 name 0:P = 2 items 4:A, B",
        "item 4:A name 4:A variant 5: qualifiers 5:",
        "item 7:B name 7:B variant 8: qualifiers 8:"}},
      {"blanks before the name are the name's, those before '=' and after it are not",
       "[BINDINGS]\n  P \t=\t A\n",
       {"binding 2 name 0:  P = 5 items 8:A",
        "item 8:A name 8:A variant 9: qualifiers 9:"}},
      {"blanks before a comma belong to the item as written, not to its name",
       "[BINDINGS]\nP = A  ,B \n",
       {"binding 2 name 0:P = 2 items 4:A  ,B ",
        "item 4:A   name 4:A variant 5: qualifiers 5:",
        "item 8:B  name 8:B variant 9: qualifiers 9:"}},
      {"qualifiers and variants",
       "[BINDINGS]\nP = L1.Pump[2].Flow#raw, X[a]#v1#v2, A[1].B[2\n",
       {"binding 2 name 0:P = 2 items 4:L1.Pump[2].Flow#raw, X[a]#v1#v2, A[1].B[2",
        "item 4:L1.Pump[2].Flow#raw name 4:L1.Pump[2].Flow variant 19:#raw qualifiers "
        "11:[2]",
        "item 25:X[a]#v1#v2 name 25:X[a]#v1 variant 32:#v2 qualifiers 26:[a]",
        "item 37:A[1].B[2 name 37:A[1].B[2 variant 45: qualifiers 38:[1].B[2"}},
      {"only a variant",
       "[BINDINGS]\nP = #v\n",
       {"binding 2 name 0:P = 2 items 4:#v",
        "item 4:#v name 4: variant 4:#v qualifiers 4:"}},
      {"quoted items: their text between the quotes, no variant, no qualifiers",
       "[BINDINGS]\nP = A, \"Q[1] #v \", B\n",
       {"binding 2 name 0:P = 2 items 4:A, \"Q[1] #v \", B",
        "item 4:A name 4:A variant 5: qualifiers 5:",
        "item 8:Q[1] #v  name 8:Q[1] #v variant 15: qualifiers 15:",
        "item 19:B name 19:B variant 20: qualifiers 20:"}},
      {"a list that starts with a quote binds nothing, the line still scans",
       "[BINDINGS]\nALL = \"X\", Te\n",
       {"binding 2 name 0:ALL = 4 items 6:\"X\", Te"}},
      {"an item longer than 63 characters",
       "[BINDINGS]\nP = " + longItem + "#v, B\n",
       {"binding 2 name 0:P = 2 items 4:" + longItem + "#v, B",
        "item 4:" + longItem + "#v name 4:" + longItem + " variant 74:#v qualifiers 74:",
        "item 78:B name 78:B variant 79: qualifiers 79:"}},
      {"a binding name longer than 63 characters",
       "[BINDINGS]\n" + longName + " = A\n",
       {"binding 2 name 0:" + longName + " = 71 items 73:A",
        "item 73:A name 73:A variant 74: qualifiers 74:"}},
      {"carriage returns before the line feed, and one elsewhere in the line",
       "[BINDINGS]\r\nP = A\r, B\r\n",
       {"binding 2 name 0:P = 2 items 4:A\r, B",
        "item 4:A\r name 4:A variant 5: qualifiers 5:",
        "item 8:B name 8:B variant 9: qualifiers 9:"}},
      {"lines that do not scan",
       "[BINDINGS]\n=A\nno equals\nP =\n",
       {"binding 2 name 0: = 0 items 1:A (does not scan)",
        "binding 3 name 0:no equals = 9 items 9: (does not scan)",
        "binding 4 name 0:P = 2 items 3: (does not scan)"}},
  };
  for (const SpanCase& c : cases) ExpectSpans(c);

  // The line the reader cut at 2047 characters: its last item ends there.
  TestTable table;
  SpanLog log;
  table.LoadText("P", "[BINDINGS]\n" + cut + "\n", &log);
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.back(),
            "item 2044:ABC name 2044:ABC variant 2047: qualifiers 2047:");
  for (const std::string& event : log.events)
    EXPECT_EQ(event.find("wrong"), std::string::npos) << event;
}

TEST(SpansTest, DefinitionTokens) {
  const std::string longToken(70, 't');
  const SpanCase cases[] = {
      {"tokens after blanks and tabs, a carriage return in the line end",
       "  A\tFLOAT  C\r\n[BINDINGS]\r\n",
       {"scanned 1 2:A 4:FLOAT 11:C", "applied 1 2:A 4:FLOAT 11:C"}},
      {"a token cut at its width, its rest the next token",
       "A " + longToken + "\n[BINDINGS]\n",
       {"scanned 1 0:A 2:" + longToken.substr(0, 15) + " 17:" + longToken.substr(0, 15) +
            " 32:" + longToken.substr(0, 15),
        "applied 1 0:A 2:" + longToken.substr(0, 15) + " 17:" + longToken.substr(0, 15) +
            " 32:" + longToken.substr(0, 15)}},
      {"the scan stops where a number should stand",
       "A B C D 1.5 2\n[BINDINGS]\n",
       {"scanned 1 0:A 2:B 4:C 6:D 8:1", "applied 1 0:A 2:B 4:C 6:D 8:1"}},
      {"a file without a bindings header: its lines are scanned, never applied",
       "A INT\nB\n",
       {"scanned 1 0:A 2:INT", "scanned 2 0:B"}},
  };
  for (const SpanCase& c : cases) ExpectSpans(c, true);
}

// The header pass scans definition lines for an observer only when it asks:
// the check, which does not, pays for one scan of each line, not two.
TEST(SpansTest, DefinitionScansOnlyWhenAskedFor) {
  ExpectSpans({"not asked", "A INT\n[BINDINGS]\n", {"applied 1 0:A 2:INT"}}, false);
}

}  // namespace
