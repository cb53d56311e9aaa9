#include "lsp/diagnostics_adapter.h"

#include "diagnostics.h"
#include "loaded_table.h"

namespace fyl_lsp {

std::vector<CheckFinding> CheckFile(const std::string& path, const std::string& filter) {
  fyl_tool::DiagnosticsObserver observer;
  fyl_tool::LoadedTable table;
  int result = table.Load(filter.c_str(), path.c_str(), &observer);
  std::vector<CheckFinding> findings;
  bool errors = false;
  for (const fyl_tool::Diagnostic& d : observer.Diagnostics()) {
    CheckFinding finding;
    finding.place.file = d.place.file;
    finding.place.line = d.place.line;
    finding.error = d.severity == fyl_tool::Severity::kError;
    finding.kind = d.kind;
    finding.message = d.message;
    errors = errors || finding.error;
    findings.push_back(finding);
  }
  if (result != 1 && !errors) {  // as check_command.cc says it
    CheckFinding failed;
    failed.place.file = path;
    failed.error = true;
    failed.kind = "load-failed";
    failed.message = "the load fails";
    findings.push_back(failed);
  }
  return findings;
}

}  // namespace fyl_lsp
