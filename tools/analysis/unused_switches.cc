/*
 * Compares the 'allow' switches of the checked files with the findings the observer holds and
 * reports each known kind that matched none. The findings are first indexed by file and by line,
 * then each switch is judged word by word; the unused words feed both the message and the edit
 * that Removal builds. It has to run once the other findings are in, since a kind found later
 * would still count as unused.
 */
#include "analysis/unused_switches.h"

#include <set>
#include <tuple>

#include "analysis/text_escape.h"

namespace fyl_tool {
namespace {

std::string Listed(const std::vector<std::string>& kinds) {
  std::string text;
  for (size_t i = 0; i < kinds.size(); ++i) {
    // Three kinds read "'a', 'b' and 'c'": a comma before the second, "and" before the last.
    if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
    text += Quote(kinds[i]);
  }
  return text;
}

// The edit that drops the unused words of `at`, or its whole line.
Edit Removal(const AllowSwitch& at, const std::set<size_t>& unused,
             const SourceFile* source) {
  // The words that stay are joined anew with ", ", so the edit can replace the whole list at once,
  // whichever words go and however they were spaced.
  std::string kept;
  for (size_t i = 0; i < at.words.size(); ++i) {
    if (unused.count(i) != 0) continue;
    kept += (kept.empty() ? "" : ", ") + at.words[i].text;
  }
  if (kept.empty()) {
    // The line and its line end; the last line of a file without one, up to
    // its end.
    bool last =
        source == nullptr || (at.line == source->LineCount() &&
                              !source->bytes().empty() && source->bytes().back() != '\n');
    // No line end follows this line, so an edit reaching to the next line would point past the
    // file; it stops after the last byte of the line instead.
    if (last) {
      int length = source == nullptr ? 0 : static_cast<int>(source->Line(at.line).size());
      return Edit{at.file, at.line, 1, at.line, length + 1, ""};
    }
    // Ending at column 1 of the next line takes the line end along, so no empty line stays behind.
    return Edit{at.file, at.line, 1, at.line + 1, 1, ""};
  }
  // Something was kept, so there is at least one word. Offsets count from 0 and columns from 1,
  // with the end column just past the text: a last word of 5 bytes at offset 20 ends at column 26.
  const AllowSwitch::Word& first = at.words.front();
  const AllowSwitch::Word& end = at.words.back();
  return Edit{at.file,
              at.line,
              static_cast<int>(first.at) + 1,
              at.line,
              static_cast<int>(end.at + end.text.size()) + 1,
              kept};
}

}  // namespace

void ReportUnusedSwitches(const std::vector<AllowSwitch>& switches,
                          DiagnosticsObserver* observer) {
  if (switches.empty()) return;
  // Two indexes, because a switch at the top is matched by file and kind alone, and one further
  // down by its target line too. Both are filled before the first Push, so the reports added below
  // do not affect them.
  std::set<std::pair<std::string, std::string>> inFile;  // file, kind
  std::set<std::tuple<std::string, int, std::string>> onLine;
  for (const DiagnosticsObserver::Found& f : observer->found()) {
    const Diagnostic& d = f.diagnostic;
    inFile.insert({d.location.file, d.kind});
    onLine.insert(std::make_tuple(d.location.file, d.location.line, d.kind));
  }
  const std::map<std::string, SourceFile>& sources = observer->sources();
  for (const AllowSwitch& at : switches) {
    std::set<size_t> unused;
    std::vector<std::string> kinds;
    std::set<std::string> seen;
    for (size_t i = 0; i < at.words.size(); ++i) {
      const AllowSwitch::Word& word = at.words[i];
      // Skipped words never enter `unused`, so Removal keeps them, and a switch holding one is
      // never removed whole.
      if (!word.known || word.text == "unused-switch") continue;
      // A target of 0 means no line follows for the switch to apply to, so its kinds count as
      // unused without a lookup.
      bool used = at.top ? inFile.count({at.file, word.text}) != 0
                         : at.target != 0 && onLine.count(std::make_tuple(
                                                 at.file, at.target, word.text)) != 0;
      // A kind named twice: the second names it for nothing.
      if (used && seen.insert(word.text).second) continue;
      unused.insert(i);
      kinds.push_back(word.text);
    }
    if (unused.empty()) continue;
    auto source = sources.find(at.file);
    const SourceFile* file = source == sources.end() ? nullptr : &source->second;
    std::string where =
        at.top ? "in the whole file, which has no such finding"
        : at.target
            ? "on line " + std::to_string(at.target) + ", which has no such finding"
            : "on the next line that is not a comment, and none follows";
    // The set is ordered, so this is the leftmost unused word, and the caret goes under it even
    // when several are unused.
    const AllowSwitch::Word& first = at.words[*unused.begin()];
    Diagnostic d;
    d.kind = "unused-switch";
    d.severity = Severity::kWarning;
    d.location = Location{at.file, at.line, static_cast<int>(first.at) + 1,
                          static_cast<int>(first.at + first.text.size()) + 1};
    const bool whole = unused.size() == at.words.size();
    d.message = "the switch allows " + Listed(kinds) + " " + where + ", so " +
                (whole               ? "it"
                 : kinds.size() == 1 ? "naming it"
                                     : "naming them") +
                " silences nothing";
    if (file != nullptr) d.sourceLine = EchoLine(file->Line(at.line));
    d.fix =
        Fix{whole ? "remove the switch" : "remove " + Listed(kinds) + " from the switch",
            {Removal(at, unused, file)}};
    const long order[4] = {at.line, 0, at.line, static_cast<long>(first.at) + 1};
    observer->Push(std::move(d), order);
  }
}

}  // namespace fyl_tool
