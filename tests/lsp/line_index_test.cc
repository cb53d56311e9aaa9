// A document's edits by range (TextDocumentSyncKind.Incremental): the text
// they leave, in either encoding, and a line index kept up to date by the
// edits alone that agrees with one built afresh on that text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/document.h"

namespace {

using fyl_lsp::Document;
using fyl_lsp::LineIndex;
using fyl_lsp::PositionEncoding;

// One edit: the text from the start up to, but not including, the end is replaced. Lines and
// characters count from 0, characters in the units of the case's encoding; equal start and end
// make an insertion.
struct Change {
  int startLine;
  size_t startCharacter;
  int endLine;
  size_t endCharacter;
  std::string text;
};

struct Case {
  const char* what;
  std::string before;
  PositionEncoding encoding;
  std::vector<Change> changes;  // in order, each on the text the last left
  std::string after;
};

TEST(LspEdits, LeaveTheTextAndItsLinesAsIfBuiltAfresh) {
  const auto kUtf16 = PositionEncoding::kUtf16;
  const auto kUtf8 = PositionEncoding::kUtf8;
  // The four-byte character takes two UTF-16 units, so the x behind it is at 2 in one case and at
  // 4 in the other. Character 99 stops before the CR, so only "b" is replaced.
  const Case cases[] = {
      {"an insertion inside a line",
       "ab\ncd\n",
       kUtf16,
       {{1, 1, 1, 1, "X"}},
       "ab\ncXd\n"},
      {"a line feed inserted", "ab\ncd", kUtf16, {{0, 1, 0, 1, "\n"}}, "a\nb\ncd"},
      {"lines joined", "ab\ncd\nef\n", kUtf16, {{0, 2, 2, 0, ""}}, "abef\n"},
      {"lines replaced by lines",
       "a\nb\nc\n",
       kUtf16,
       {{0, 0, 1, 1, "x\ny\nz"}},
       "x\ny\nz\nc\n"},
      {"several changes, each on the last one's text",
       "one\ntwo\n",
       kUtf16,
       {{0, 0, 0, 3, "1"}, {1, 0, 1, 0, "2\n"}, {0, 1, 1, 0, ""}},
       "12\ntwo\n"},
      {"after a character of two UTF-16 units",
       "\xF0\x9F\x98\x80x\n",
       kUtf16,
       {{0, 2, 0, 3, "y"}},
       "\xF0\x9F\x98\x80y\n"},
      {"the same place in UTF-8 bytes",
       "\xF0\x9F\x98\x80x\n",
       kUtf8,
       {{0, 4, 0, 5, "y"}},
       "\xF0\x9F\x98\x80y\n"},
      {"a CR LF line end kept",
       "ab\r\ncd\r\n",
       kUtf16,
       {{0, 1, 0, 99, "Z"}},
       "aZ\r\ncd\r\n"},
      {"past the last line: at the end", "ab", kUtf16, {{7, 0, 9, 0, "\nc"}}, "ab\nc"},
      {"past a line's end: at that end", "ab\ncd", kUtf16, {{0, 50, 1, 0, "-"}}, "ab-cd"},
  };
  for (const Case& c : cases) {
    // Declared before the document, which is given its address, so that it outlives it; a new one
    // for each case starts the count afresh.
    fyl_lsp::WorkCounters counters;
    Document document("file:///x.fyl", "", c.before, nullptr, &counters);
    // In the case of several changes the text goes from "one\ntwo\n" to "1\ntwo\n", then
    // "1\n2\ntwo\n", then "12\ntwo\n".
    for (const Change& change : c.changes) {
      EXPECT_TRUE(document.Edit(change.startLine, change.startCharacter, change.endLine,
                                change.endCharacter, change.text, c.encoding))
          << c.what;
    }
    EXPECT_EQ(document.text(), c.after) << c.what;
    LineIndex fresh(document.text());
    // Stops the test on a different count, so the loop below asks neither index for a line it
    // lacks.
    ASSERT_EQ(document.lines().LineCount(), fresh.LineCount()) << c.what;
    for (int line = 0; line < fresh.LineCount(); ++line) {
      EXPECT_EQ(document.lines().LineStart(line), fresh.LineStart(line)) << c.what;
      EXPECT_EQ(document.lines().Line(line), fresh.Line(line)) << c.what;
    }
    // One build for the document, however many edits it took: a rebuild after an edit would raise
    // the count. The fresh index is not given these counters.
    EXPECT_EQ(counters.lineIndexBuilds, 1) << c.what;
  }
}

// The start is at offset 4 and the end at offset 1; Edit must return false and leave the text
// whole.
TEST(LspEdits, ARangeThatEndsBeforeItStartsChangesNothing) {
  fyl_lsp::WorkCounters counters;
  Document document("file:///x.fyl", "", "ab\ncd\n", nullptr, &counters);
  EXPECT_FALSE(document.Edit(1, 1, 0, 1, "X", PositionEncoding::kUtf16));
  EXPECT_EQ(document.text(), "ab\ncd\n");
}

}  // namespace
