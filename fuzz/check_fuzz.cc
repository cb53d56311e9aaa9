// check_fuzz: `fyl check`'s analysis (CheckDefinitionFile) on arbitrary
// files, then its text, JSON and SARIF reports.
//
// The input is decoded first (run_length.h: ESC "{N}" B is the byte B N
// times, for lines longer than a line or a read block), then split at each
// "\n%%\n" into sections:
//   0  main.fyl, the file checked
//   1  a.fyl     } files an include line can name; a missing section leaves
//   2  b.fyl     } no such file
//   3  the filter list, cut at its first zero byte; without this section
//      "[ALL]", as the command line has it when no --filter is given
//   4  options: byte 0 bit 0 --werror, bit 1 main.fyl read as standard
//      input; byte 1 picks a kind and byte 2 its level, as --allow,
//      --enable or --deny set one
//
// Besides the sanitizers' findings, what the check says of long lines is
// held against the file's bytes: each cut it tells is of a line that long,
// and each line too long for a line is told (unless switched off). Each
// diagnostic has a known kind and a line the file has; messages stay short
// however long the lines; the JSON and SARIF reports are JSON. A broken
// promise aborts with the details printed.
//
// The files live in a fresh directory under $TMPDIR, and the fuzzer works in
// an empty directory beside them, so that include lines are found beside the
// including file and cannot reach anything else. Inputs whose include lines
// hold a "/" are passed over for the same reason. Give libFuzzer absolute
// paths (corpus, artifact prefix): the working directory changes at the
// first input.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/check_kinds.h"
#include "check/check_output.h"
#include "fuzz_scratch.h"
#include "run_length.h"

namespace {

const char* const kFileNames[] = {"main.fyl", "a.fyl", "b.fyl"};
const size_t kMaxLine = 2047;  // characters a line holds, its newline counted
const size_t kMaxMessage = 4096;

fyl_fuzz::Scratch gScratch;
std::string gInput;  // the input being run, as given, for the report

void RemoveScratch() {
  fyl_fuzz::RemoveScratch(gScratch, {std::begin(kFileNames), std::end(kFileNames)});
}

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "\ncheck_fuzz: %s\n", what.c_str());
  fyl_fuzz::PrintBytes("input", gInput);
  RemoveScratch();  // abort() skips the atexit handler
  abort();
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// The lines of a file as the reader splits them: at each line feed, a
// carriage return before it belonging to the line end; `newline` tells
// whether each ended in a line feed.
struct FileLine {
  size_t length;
  bool newline;
};
std::vector<FileLine> LinesOf(const std::string& text) {
  std::vector<FileLine> lines;
  for (size_t start = 0; start < text.size();) {
    size_t feed = text.find('\n', start);
    if (feed == std::string::npos) {
      lines.push_back({text.size() - start, false});
      break;
    }
    size_t end = feed > start && text[feed - 1] == '\r' ? feed - 1 : feed;
    lines.push_back({end - start, true});
    start = feed + 1;
  }
  return lines;
}

bool IncludesWithSlash(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t feed = text.find('\n', at);
    size_t end = feed == std::string::npos ? text.size() : feed;
    if (text.compare(at, 9, "[INCLUDE ") == 0 && text.find('/', at) < end) return true;
    at = end + 1;
  }
  return false;
}

// The number after `prefix` in `text`, or -1.
long long NumberAfter(const std::string& text, const std::string& prefix) {
  size_t at = text.find(prefix);
  if (at == std::string::npos) return -1;
  return atoll(text.c_str() + at + prefix.size());
}

// What a long-line finding (a diagnostic, or a note folded into another)
// says, held against the line it stands at.
void CheckCut(const std::string& message, int column, int endColumn,
              const FileLine& line) {
  long long told = NumberAfter(message, "line is ");
  Check(told >= 0 && static_cast<size_t>(told) == line.length,
        "a cut told as " + std::to_string(told) + " characters, of a line of " +
            std::to_string(line.length) + ": " + message.substr(0, 300));
  Check(line.length > kMaxLine || (line.length == kMaxLine && line.newline),
        "a cut told of a line that fits: " + message.substr(0, 300));
  if (line.length == kMaxLine) {
    Check(column == 2047 && endColumn == 2048, "the cut newline is not at 2047");
    return;
  }
  size_t dropped = line.length - kMaxLine;
  long long other = NumberAfter(message, "the other ");
  Check(dropped == 1 ? message.find("the last one") != std::string::npos
                     : other >= 0 && static_cast<size_t>(other) == dropped,
        "the cut does not count the " + std::to_string(dropped) +
            " characters it drops: " + message.substr(0, 300));
  long long end = 2048 + static_cast<long long>(dropped);
  Check(column == 2048 && endColumn == (end > INT32_MAX ? INT32_MAX : end),
        "the cut's columns are " + std::to_string(column) + " to " +
            std::to_string(endColumn));
}

void MakeScratch() {
  gScratch = fyl_fuzz::MakeScratch("fyl-check-fuzz");
  atexit(RemoveScratch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gScratch.dir.empty()) MakeScratch();
  gInput.assign(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> sections =
      fyl_fuzz::SplitSections(fyl_fuzz::DecodeRuns(data, size));
  const std::string& mainText = sections[0];
  if (IncludesWithSlash(mainText)) return -1;
  std::vector<std::string> paths;
  for (size_t i = 0; i < 3; ++i) {
    paths.push_back(gScratch.dir + "/" + kFileNames[i]);
    Check(fyl_fuzz::WriteOrRemove(paths[i], i < sections.size() ? &sections[i] : nullptr),
          "cannot write " + paths[i]);
  }

  fyl_tool::CheckSettings settings;
  if (sections.size() > 3) {
    settings.filter = sections[3].c_str();  // cut at a zero byte
    settings.filterGiven = true;
  }
  bool standardInput = false;
  bool longLinesTold = mainText.find("fyl-check") == std::string::npos;
  if (sections.size() > 4 && !sections[4].empty()) {
    const std::string& options = sections[4];
    settings.werror = (options[0] & 1) != 0;
    standardInput = (options[0] & 2) != 0;
    if (options.size() > 2) {
      const std::vector<fyl_tool::Kind>& kinds = fyl_tool::Kinds();
      const fyl_tool::Kind& kind =
          kinds[static_cast<unsigned char>(options[1]) % kinds.size()];
      settings.levels[kind.name] =
          static_cast<fyl_tool::Level>(static_cast<unsigned char>(options[2]) % 4);
      longLinesTold =
          false;  // the kind may be long-line, or one that tells a failed load
    }
  }

  const std::string shownMain = standardInput ? "<stdin>" : paths[0];
  std::vector<fyl_tool::Diagnostic> diagnostics = fyl_tool::CheckDefinitionFile(
      standardInput ? "-" : paths[0],
      standardInput ? std::optional<std::string_view>(mainText) : std::nullopt, settings);

  // The lines of each file a finding may stand in, by the name it is shown by.
  std::vector<std::pair<std::string, std::vector<FileLine>>> files;
  files.push_back({shownMain, LinesOf(mainText)});
  for (size_t i = 1; i < 3 && i < sections.size(); ++i) {
    files.push_back({paths[i], LinesOf(sections[i])});
  }
  auto linesOf = [&](const std::string& file) -> const std::vector<FileLine>* {
    for (const auto& entry : files) {
      if (entry.first == file) return &entry.second;
    }
    return nullptr;
  };
  // Where a long-line finding stands, in the file checked.
  std::vector<bool> cutTold(files[0].second.size() + 1, false);
  auto checkPlace = [&](const std::string& kind, const std::string& message,
                        const fyl_tool::Location& at) {
    Check(message.size() <= kMaxMessage, "a message of " +
                                             std::to_string(message.size()) +
                                             " bytes: " + message.substr(0, 300));
    Check(at.line >= 0 && at.column >= 0 && (at.column == 0 || at.endColumn >= at.column),
          "a place with line " + std::to_string(at.line) + ", columns " +
              std::to_string(at.column) + " to " + std::to_string(at.endColumn));
    const std::vector<FileLine>* lines = linesOf(at.file);
    if (lines == nullptr) return;
    Check(static_cast<size_t>(at.line) <= (lines->empty() ? 1 : lines->size()),
          kind + " at line " + std::to_string(at.line) + " of " + at.file +
              ", which has " + std::to_string(lines->size()));
    if (kind != "long-line" || at.line == 0) return;
    Check(static_cast<size_t>(at.line) <= lines->size(), "a cut past the last line");
    CheckCut(message, at.column, at.endColumn, (*lines)[at.line - 1]);
    if (at.file == shownMain) cutTold[at.line] = true;
  };
  for (const fyl_tool::Diagnostic& d : diagnostics) {
    Check(fyl_tool::FindKind(d.kind) != nullptr, "an unknown kind " + d.kind);
    // A load that fails early leaves lines of the file unread.
    if (d.kind == "include-unreadable" || d.kind == "store-failed" ||
        d.kind == "load-failed" || d.kind == "unreadable") {
      longLinesTold = false;
    }
    checkPlace(d.kind, d.message, d.location);
    for (const fyl_tool::Note& note : d.notes) {
      const std::string tag = " [long-line]";
      bool cut =
          note.message.size() > tag.size() &&
          note.message.compare(note.message.size() - tag.size(), tag.size(), tag) == 0;
      checkPlace(cut ? "long-line" : "note", note.message, note.location);
    }
  }
  if (longLinesTold) {
    const std::vector<FileLine>& lines = files[0].second;
    for (size_t n = 1; n <= lines.size(); ++n) {
      const FileLine& line = lines[n - 1];
      bool cut = line.length > kMaxLine || (line.length == kMaxLine && line.newline);
      Check(!cut || cutTold[n], "line " + std::to_string(n) + " of " +
                                    std::to_string(line.length) +
                                    " characters is cut, and no finding says so");
    }
  }

  fyl_tool::TextReport(diagnostics, (size & 1) != 0);
  for (const std::string& report :
       {fyl_tool::JsonReport(diagnostics), fyl_tool::SarifReport(diagnostics)}) {
    Check(!nlohmann::json::parse(report, nullptr, false).is_discarded(),
          "a report that is not JSON: " + report.substr(0, 300));
  }
  return 0;
}
