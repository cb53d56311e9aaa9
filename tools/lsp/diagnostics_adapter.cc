#include "lsp/diagnostics_adapter.h"

namespace fyl_lsp {
namespace {

// The check counts columns from 1, the end one past the last byte, and 0
// when it gives none.
CheckPlace PlaceOf(const fyl_tool::Location& location) {
  CheckPlace place;
  place.file = location.file;
  place.line = location.line;
  if (location.column > 0) {
    place.column = location.column - 1;
    place.endColumn =
        location.endColumn > location.column ? location.endColumn - 1 : place.column;
  }
  return place;
}

CheckSeverity SeverityOf(fyl_tool::Severity severity) {
  switch (severity) {
    case fyl_tool::Severity::kError:
      return CheckSeverity::kError;
    case fyl_tool::Severity::kWarning:
      return CheckSeverity::kWarning;
    case fyl_tool::Severity::kNote:
      return CheckSeverity::kNote;
  }
  return CheckSeverity::kWarning;
}

}  // namespace

std::vector<CheckFinding> CheckFile(const std::string& path, const std::string& filter,
                                    const fyl_tool::CheckLoad& load) {
  fyl_tool::CheckSettings settings;
  settings.filter = filter;
  settings.filterGiven = filter != "[ALL]";
  std::vector<CheckFinding> findings;
  for (const fyl_tool::Diagnostic& d :
       fyl_tool::CheckDefinitionFile(path, std::nullopt, settings, load)) {
    CheckFinding finding;
    finding.place = PlaceOf(d.location);
    finding.severity = SeverityOf(d.severity);
    finding.kind = d.kind;
    finding.message = d.message;
    for (const fyl_tool::Note& note : d.notes) {
      // A note without a place of its own speaks of the finding's line.
      CheckPlace place =
          note.location.file.empty() ? finding.place : PlaceOf(note.location);
      if (note.location.file.empty()) place.column = place.endColumn = -1;
      finding.notes.push_back(CheckNote{place, note.message});
    }
    for (const fyl_tool::Location& include : d.includedFrom) {
      finding.includedFrom.push_back(PlaceOf(include));
    }
    findings.push_back(finding);
  }
  return findings;
}

}  // namespace fyl_lsp
