// What `fyl check` finds in a load, told by the reader as it reads: the
// listener that turns the reader's events, and the bytes of each file, into
// diagnostics (diagnostics.cc for files, lines and includes,
// binding_diagnostics.cc for the bindings section, definition_diagnostics.cc
// for definition lines).

#ifndef FYL_TOOLS_ANALYSIS_DIAGNOSTICS_H_
#define FYL_TOOLS_ANALYSIS_DIAGNOSTICS_H_

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/bound_names.h"
#include "analysis/check.h"
#include "analysis/defined_places.h"
#include "analysis/nested_definitions.h"
#include "analysis/read_recorder.h"
#include "analysis/source_file.h"
#include "reader/token_scanner.h"

namespace fyl_tool {

// What a diagnostic keeps of its line for the echo: the line, or of a longer
// one its first 4096 bytes, twice what the reader reads of a line, so that
// every place the reader tells of stands in it with the text around it.
std::string EchoLine(std::string_view line);

// The length of the bracketed word that `text` starts with when it is the
// bindings header in another form ("[Bindings]", "[ BINDINGS ]",
// "[BINDING]", or "[BINDINGS]" itself), 0 when it is none.
size_t HeaderForm(std::string_view text);

class DiagnosticsObserver : public ReadRecorder {
 public:
  // `shown` turns a path the reader opened into the path reports name;
  // `noBeside` tells that the host's file stands in no directory of its own
  // (standard input), so that nothing beside it counts.
  DiagnosticsObserver(std::function<std::string(const std::string&)> shown,
                      bool noBeside);

  // What the listener found, each with the kind's default level as its
  // severity, unsorted; `order` gives each its place in reading order.
  struct Found {
    Diagnostic diagnostic;
    long order[4];  // line of the host's file, phase, line, column
    long sequence;  // among equals, the order of finding
  };
  std::vector<Found>& found() { return found_; }
  const BoundNames& boundNames() const { return boundNames_; }
  const DefinedPlaces& definedPlaces() const { return definedAt_; }
  const std::set<std::string>& bindingNames() const { return bindingNames_; }
  // The files that include lines of included files name, never read.
  NestedDefinitions& nestedDefinitions() { return nested_; }
  // The files read, by the path reports name, with their bytes as the load
  // read them.
  const std::map<std::string, SourceFile>& sources() const { return sources_; }
  std::map<std::string, SourceFile> TakeSources() { return std::move(sources_); }
  bool failureTold() const { return failed_; }
  // Whether the bytes of a file found no memory to be kept in: the check
  // cannot be told then.
  bool outOfMemory() const { return outOfMemory_; }

  // Adds a diagnostic at `location` of the file being read (or of the host's
  // file when none is), with that file's include chain.
  void Add(const char* kind, Location location, const std::string& message,
           std::vector<Note> notes = {}, std::optional<Fix> fix = std::nullopt);
  // Adds one that belongs to the whole load, after every other.
  void AddAtEnd(const char* kind, Location location, const std::string& message);
  // Adds one made outside the read, at `order`, unless one of the same kind,
  // place and message is there already. found() may lose entries between
  // two calls (the folding does that): what is there is indexed again then.
  void Push(Diagnostic diagnostic, const long order[4]);
  // The diagnostics Push compared a new one with in full: one for each
  // that is there already, none for another.
  size_t pushComparisons() const { return pushComparisons_; }

  void FileBytes(const char* data, size_t size) override;
  void FileOpened(const char* path, int nested) override;
  // Reads errno first: what the failed read left there (see loaded_table.h).
  void FileFailed(const char* path, int nested) override;
  void FileChanged() override;
  void FileClosed(const char* path, int nested, int result) override;
  void ByteOrderMarkFound(fyl::ByteOrderMark mark) override;
  void LineRead(fyl::ReadPass pass, const fyl::Line& line, fyl::LineKind kind) override;
  void LineCut(const fyl::Line& line, size_t writtenLength) override;
  void NoBindingsHeader(int lineCount) override;
  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* writtenPath, const char* triedPath, const char* foundPath,
                   const fyl::IncludeSpans& spans) override;
  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem problem, bool passes,
                       const fyl::BindingSpans& spans) override;
  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row, const fyl::ItemSpans& spans) override;
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite write, const fyl::DefinitionRow* before,
                         const fyl::DefinitionRow* after) override;

 private:
  std::string Shown(const std::string& path) const { return shown_(path); }
  // Whether reports name the include line the file is read through: in an
  // included file, unless it is the host's own file, including itself, whose
  // lines are reported as the host's.
  bool ThroughInclude() const { return InIncludedFile() && !readingSelf_; }
  // The file being read, as reports name it.
  std::string ShownFile() const { return Shown(CurrentFile()); }
  Location Here(const fyl::Line& line, size_t offset = 0, size_t length = 0) const;
  void ScanBytes(const SourceFile& source);
  // An include path with a non-ASCII byte, read alike only where the bytes
  // mean the same characters.
  void CheckNonAscii(const Location& path, const std::string& written);
  void CheckShadowed(const Location& path, const std::string& written,
                     const std::string& found, fyl::IncludeOutcome outcome);
  void CheckTokens(const fyl::Line& line, const fyl::DefinitionScan& scan);
  void RememberNested(const fyl::Line& line, const fyl::IncludeSpans& spans,
                      const Location& path);
  void CheckHashInclude(const fyl::Line& line);
  void AddHeaderMarker(const fyl::Line& line, const std::string& text, size_t start,
                       size_t form);
  // A value type or a flag the loader takes for another word than meant.
  void CheckFloatWord(const fyl::Line& line, const fyl::ScannedToken& valueType,
                      const fyl::ScannedToken& precision);
  void CheckFlagWord(const fyl::Line& line, const fyl::ScannedToken& flag);
  bool CheckLineShape(const fyl::Line& line, const fyl::DefinitionScan& scan,
                      const fyl::DefinitionRow& row);
  // Reports the Unicode spaces of a definition line's tokens; returns the
  // index in found_ of the first report, SIZE_MAX when there is none.
  size_t CheckUnicodeSpaces(const fyl::Line& line, const fyl::DefinitionScan& scan);
  // Moves what was found after found_[cause], all of it while one line was
  // read, into its notes where it stands after its place: the follow-ons of
  // a cause that the kinds' folding does not take them into.
  void TakeFollowOns(size_t cause);
  static size_t Identity(const Diagnostic& d);  // what Push compares, hashed
  void CheckEmptyParts(const fyl::Line& line, size_t at, const fyl::DefinitionRow& row);
  void CheckRedefinition(const fyl::Line& line, size_t at, size_t length,
                         const fyl::DefinitionRow& before,
                         const fyl::DefinitionRow& after, const std::string& earlierFile,
                         int earlierLine);
  // The first Unicode space of a binding name or item, bytes [from, to) of
  // the line, told; false when there is none. The first `stripped` bytes are
  // an item's name, whose brackets go with what they hold. `bound` gives
  // what the item binds or the binding name, for the message.
  bool CheckBindingSpace(const fyl::Line& line, size_t from, size_t to, size_t stripped,
                         bool item, const std::function<std::string()>& bound);
  // `nameLength`: the bytes of `item` before its variant suffix, which its
  // brackets are stripped from.
  bool CheckItem(std::string_view item, size_t offset, size_t nameLength,
                 const fyl::DefinitionRow* row);
  void CheckTrailingText(const fyl::Line& line, size_t from, const char* kind,
                         const std::string& what);
  // The fix that removes the `indent` bytes before a line's first token; the
  // one that puts "//" in place of the bytes up to `markerEnd`, a foreign
  // comment marker's end (none where that would not make a comment line).
  std::optional<Fix> UnindentFix(const fyl::Line& line, size_t indent,
                                 const char* description) const;
  std::optional<Fix> CommentFix(const fyl::Line& line, size_t markerEnd) const;
  // The line end the line has in its file: "\r\n" or "\n".
  std::string LineEndOf(const fyl::Line& line) const;
  void EndBindingLine();
  // A line that does not scan for a form it is told by: a bindings header
  // again, or "NAME: ITEMS". Whether it was.
  bool CheckNoScanForm(const fyl::Line& line, const std::string& text);
  uint32_t DefiningFile(const std::string& path);  // its index in definingFiles_

  std::function<std::string(const std::string&)> shown_;
  bool noBeside_;
  std::vector<Found> found_;
  long sequence_ = 0;
  // found_ by a hash of what Push compares, and how many of found_ it holds.
  std::unordered_multimap<size_t, size_t> pushed_;
  size_t pushedCount_ = 0;
  size_t pushComparisons_ = 0;
  std::map<std::string, SourceFile> sources_;
  SourceFile coming_;  // the bytes of the file FileOpened is about to name
  std::set<std::pair<std::string, int>> markerLines_;  // lines told about already
  bool readingSelf_ = false;  // an included file that is the host's own
  std::string topFile_;       // as the reader opened it
  Location include_;          // the include line being acted on
  std::vector<std::pair<std::string, int>> included_;  // files read, and where
  BoundNames boundNames_;
  NestedDefinitions nested_;
  DefinedPlaces definedAt_;
  // The files definitions came from, as the reader opened them, and the
  // last one's index.
  std::vector<std::string> definingFiles_;
  size_t definingFile_ = 0;
  std::vector<Location> headerMarkers_;  // "[Bindings]" and the like
  int headerLine_ = 0;  // the bindings header of the file whose bindings are read
  std::set<std::string> bomHidesHeader_, crOnly_;  // files, as reports name them
  std::set<std::string> bindingNames_;

  struct BindingState {
    bool open = false;
    Location location;
    std::string name;
    int items = 0;
    bool listStartTold = false;
    size_t lineLength = 0;       // of the line its items point into
    bool separatorTold = false;  // its first item is what "=>" or "==" left
  } binding_;
  bool failed_ = false;  // the load failed for a reason already told
  bool outOfMemory_ = false;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_DIAGNOSTICS_H_
