// The core of `fyl check`: the diagnostics of one load, collected apart from
// their printing, so that the command line, a CI job and an editor (for an
// unsaved buffer) get the same ones.

#ifndef FYL_TOOLS_ANALYSIS_CHECK_H_
#define FYL_TOOLS_ANALYSIS_CHECK_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check_kinds.h"
#include "analysis/location.h"
#include "analysis/project_config.h"
#include "analysis/source_file.h"
#include "reader/include_opener.h"
#include "reader/read_observer.h"

namespace fyl_tool {

struct Note {
  Location location;  // file "" for a note without a place
  std::string message;
};

// One replacement in a file: the bytes from (line, column) up to (endLine,
// endColumn), counted as Location counts them (columns in bytes from 1, the
// end one past the last byte replaced), give way to `text`. An empty range
// inserts; a range that ends at column 1 of the next line takes the line end.
struct Edit {
  std::string file;  // as Location::file
  int line = 0;
  int column = 0;
  int endLine = 0;
  int endColumn = 0;
  std::string text;
};

// The one safe repair of a finding: edits that make the loader read what the
// finding's message says was meant, never a guess among several.
struct Fix {
  std::string description;  // what it does, as a person would say it
  std::vector<Edit> edits;  // in reading order, none overlapping another
};

struct Diagnostic {
  std::string kind;  // a name of Kinds()
  Severity severity;
  Location location;
  std::string message;
  std::vector<Note> notes;             // causes, and the follow-ons taken in
  std::vector<Location> includedFrom;  // the include line that read the file
  // The bytes of the line, for an echo: of a line longer than 4096 bytes,
  // its first 4096 (every place the reader tells of stands in them).
  std::string sourceLine;
  std::optional<Fix> fix;  // its repair, when it has exactly one
};

struct CheckSettings {
  std::string filter = "[ALL]";         // the filter list of the load
  bool filterGiven = false;             // named by the caller, so its names are checked
  std::map<std::string, Level> levels;  // kinds set by the caller
  bool werror = false;                  // warnings reported as errors
  // The project file, whose levels for the file a finding is in stand below
  // the caller's (null: none). Its filter list is the caller's to apply.
  const ProjectConfig* config = nullptr;
};

class LoadedTable;

// What a caller may take from the check's load besides the diagnostics, so
// that it need not read the files again (the language server).
struct CheckLoad {
  fyl::ReadObserver* observer = nullptr;  // hears the load too, after the check
  LoadedTable* table = nullptr;           // the table to load into
  // Receives each file read, by the name the diagnostics give it, with its
  // bytes as the load read them.
  std::map<std::string, SourceFile>* sources = nullptr;
  // What include paths open (null: the file system): the language server's
  // open documents, before the files.
  fyl::IncludeOpener* opener = nullptr;
};

// Loads `path` as a host does and returns what a person most likely did not
// mean, in reading order (an included file's at its include line). When
// `contents` holds bytes, they are read from memory in place of the file at
// `path` (an editor's unsaved buffer), whose includes are still found beside
// it. The path "-" is standard input, whose bytes are `contents`: its
// includes are found from the current directory only, and it is shown as
// "<stdin>". Each file is read once, by the load, and nothing is written.
// Throws std::bad_alloc when there is too little memory.
std::vector<Diagnostic> CheckDefinitionFile(const std::string& path,
                                            std::optional<std::string_view> contents,
                                            const CheckSettings& settings,
                                            const CheckLoad& load = CheckLoad());

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_CHECK_H_
