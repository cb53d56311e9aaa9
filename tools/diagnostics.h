// What `fyl check` reports: the things in a definition file that a person
// most likely did not mean, told by the reader as it reads the file.

#ifndef FYL_TOOLS_DIAGNOSTICS_H_
#define FYL_TOOLS_DIAGNOSTICS_H_

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "read_recorder.h"

namespace fyl_tool {

enum class Severity { kWarning, kError };

struct Diagnostic {
  Place place;  // line 0 for the file as a whole
  Severity severity;
  std::string kind;  // a short stable name: "token-cut", "include-not-found"...
  std::string message;
};

// Listens to a whole load and collects its diagnostics: those of files,
// lines, includes and bindings (diagnostics.cc) and those of definition lines
// (definition_diagnostics.cc).
class DiagnosticsObserver : public ReadRecorder {
 public:
  // In the order of the files as they were opened, and by line in each.
  std::vector<Diagnostic> Diagnostics() const;

  void FileOpened(const char* path, int nested) override;
  void FileFailed(const char* path, int nested) override;
  void FileClosed(const char* path, int nested, int result) override;
  void ByteOrderMarkFound(fyl::ByteOrderMark mark) override;
  void LineRead(fyl::ReadPass pass, const fyl::Line& line, fyl::LineKind kind) override;
  void LineCut(const fyl::Line& line, size_t writtenLength) override;
  void NoBindingsHeader(int lineCount) override;
  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* writtenPath, const char* triedPath,
                   const char* foundPath) override;
  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem problem, bool passes) override;
  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row) override;
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite write, const fyl::DefinitionRow* before,
                         const fyl::DefinitionRow* after) override;

 private:
  void Add(const Place& place, Severity severity, const char* kind,
           const std::string& message);
  void Warn(const Place& place, const char* kind, const std::string& message) {
    Add(place, Severity::kWarning, kind, message);
  }
  void CheckTokens(const fyl::Line& line, const fyl::DefinitionScan& scan);
  void CheckRewrite(const fyl::Line& line, const fyl::DefinitionRow& before,
                    const fyl::DefinitionRow& after);
  void EndBindingLine();

  std::vector<Diagnostic> diagnostics_;
  std::vector<std::string> fileOrder_;
  std::set<std::pair<std::string, int>> markerLines_;  // lines told about already
  Place include_;                                      // the include line being acted on
  std::string includePath_;                            // its path as written
  std::vector<std::pair<std::string, Place>> included_;  // each file found, first line
  Place bindingLine_;  // the binding line whose items are coming
  std::string bindingName_;
  int bindingItems_ = 0;
  bool headerMissing_ = false;  // in the host's file
  bool failed_ = false;         // the load failed for a reason already told
};

// Writes the diagnostics as "FILE:LINE: warning: message" lines, or as one
// JSON array.
void PrintDiagnostics(const std::vector<Diagnostic>& diagnostics, bool json);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_DIAGNOSTICS_H_
