// fmt_fuzz: the formatter's two promises on arbitrary files. The input is
// one definition file; formatted (with a gap of 1 to 3 blanks, after the
// input's size), it must load to the same table as the input, every row and
// every column in order, under each filter list its bindings give (see
// tools/fmt/same_table.h), and formatting the result again must change
// nothing. A broken promise aborts with the details printed. It also holds
// the comment markers of other syntaxes to what the formatter assumes of
// them (analysis/misread_lines.h).
//
// Both texts are loaded from the same path in a fresh directory under
// $TMPDIR, from an empty working directory, so that an include line that
// names the file itself reads the text being loaded and nothing else is
// found. Inputs whose include lines hold a "/" are passed over, as they
// could reach other files.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "analysis/diagnostic_text.h"
#include "analysis/misread_lines.h"
#include "fmt/formatter.h"
#include "fmt/same_table.h"
#include "fuzz_scratch.h"

namespace {

fyl_fuzz::Scratch gScratch;
std::string gPath;

void RemoveScratch() {
  fyl_fuzz::RemoveScratch(gScratch, {"main.fyl"});
}

void Write(const std::string& text) {
  FILE* file = fopen(gPath.c_str(), "wb");
  if (file == nullptr ||
      (!text.empty() && fwrite(text.data(), 1, text.size(), file) != text.size())) {
    perror("fmt_fuzz: cannot write the file");
    abort();
  }
  fclose(file);
}

[[noreturn]] void Fail(const std::string& what, const std::string& input,
                       const std::string& formatted) {
  fprintf(stderr, "\nfmt_fuzz: %s\n", what.c_str());
  fyl_fuzz::PrintBytes("input", input);
  fyl_fuzz::PrintBytes("formatted", formatted);
  RemoveScratch();  // abort() skips the atexit handler
  abort();
}

size_t Count(const std::string& text, char c) {
  size_t count = 0;
  for (char d : text) count += d == c;
  return count;
}

// Whether an include line (one that starts a line) holds a "/".
bool IncludesWithSlash(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t feed = text.find('\n', at);
    size_t end = feed == std::string::npos ? text.size() : feed;
    if (text.compare(at, 9, "[INCLUDE ") == 0 && text.find('/', at) < end) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

void MakeScratch() {
  gScratch = fyl_fuzz::MakeScratch("fyl-fmt-fuzz");
  gPath = gScratch.dir + "/main.fyl";
  atexit(RemoveScratch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gScratch.dir.empty()) MakeScratch();
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (IncludesWithSlash(input)) return -1;
  fyl_fmt::Options options;
  options.gap = 1 + (int)(size % 3);
  const fyl_fmt::Result result = fyl_fmt::Format(input, options);
  const std::string& formatted = result.text;

  // The formatter looks for a comment marker of another syntax only where
  // one may start.
  if (fyl_tool::ForeignCommentMarker(input) != nullptr &&
      !fyl_tool::MayStartForeignComment(input[0])) {
    Fail("a comment marker starts where the formatter does not look for one", input,
         formatted);
  }
  if (Count(formatted, '\n') != Count(input, '\n')) {
    Fail("the formatted text has other lines", input, formatted);
  }
  const std::string again = fyl_fmt::Format(formatted, options).text;
  if (again != formatted) Fail("formatting twice changed the text again", input, again);

  const std::vector<fyl_fmt::FilterList> filters = fyl_fmt::FilterListsOf(input, 6);
  Write(input);
  const std::vector<std::string> before = fyl_fmt::TablesOf(gPath, filters);
  Write(formatted);
  const std::vector<std::string> after = fyl_fmt::TablesOf(gPath, filters);
  for (size_t i = 0; i < filters.size(); ++i) {
    if (before[i] == after[i]) continue;
    const std::string filter = filters[i] ? "\"" + *filters[i] + "\"" : "none";
    Fail("the formatted text loads to another table with the filter list " + filter +
             "\nbefore:\n" + before[i] + "after:\n" + after[i],
         input, formatted);
  }
  return 0;
}
