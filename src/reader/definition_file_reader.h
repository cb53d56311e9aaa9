// Reading a definition file into the table: the frame around the passes.
//
// A top-level read, the read of the file the host names:
//   1. copies the filter list and reads the file to its end once (see
//      input_file.h); if either cannot be had, it fails and touches nothing;
//   2. creates the table and its index when the object has none (a failed
//      index creation is retried by the next load), or empties the table;
//   3. header pass: up to the bindings header, reading each included file
//      completely at its include line; without a bindings header, it fails;
//   4. bindings pass, to the end of the file;
//   5. definitions pass, from the start of the file to the bindings header;
// and succeeds, unless the load failed on the way: the table store refused a
// row, an included file was found and could not be read to its end, or a
// pass could not read the file again. A failed load stops there and keeps
// the rows written so far.
// A nested read, of an included file, does no set-up and ignores include
// lines, so inclusion is one level deep. It has no result of its own: a file
// without a bindings header adds nothing, and a failure inside it fails the
// load. An included file that is not found (see file_read.h) is passed
// over.
// Each pass reads the file from where it starts to where it ends: the header
// pass of a host's load goes no further than its last include line before
// it moves on to the bindings header, which the first read found.

#ifndef FYL_READER_DEFINITION_FILE_READER_H_
#define FYL_READER_DEFINITION_FILE_READER_H_

#include "lookup/key_filter.h"
#include "reader/file_read.h"
#include "reader/include_opener.h"
#include "reader/input_file.h"
#include "reader/line_reader.h"
#include "reader/load_context.h"

namespace fyl {

// What a top-level read reads: the file at `path` (a host's load), or the
// text `held` that the caller holds, named `path` (its includes are found
// beside that name). `opener` decides what include paths open; null opens
// them in the file system.
struct ReadSource {
  const char* path;
  const HeldText* held;
  IncludeOpener* opener;
};

// The top-level read of `source` with the filter list `filter` into the table
// `*table` with its index `*index`, creating both when `*table` is null (and
// the index when `*index` is), reading files into `buffers`, and building in
// `keys` (unless null) the filter of the keys it wrote once the table's rows
// changed. True when the read ends after the definitions pass without a
// failure; false in every other case, and then also without touching the
// table when the path is null, the filter copy cannot be had, or the file
// cannot be read. `listener` hears the read (read_listener.h): a NullListener
// or an ObserverListener.
template <class Listener>
bool ReadDefinitionFile(void** table, void** index, ReadBuffers* buffers,
                        KeyFilterBuilder* keys, const char* filter,
                        const ReadSource& source, Listener* listener);

// The nested read of an included file: its passes over `file`, opened from
// `path`, within the load of `context`.
template <class Listener>
void ReadIncludedFile(LoadContext<Listener>* context, const char* path, InputFile* file);

// Creates the table and index the object lacks, or empties the table.
bool SetUpTable(void** table, void** index);

}  // namespace fyl

// The bodies of the read and its passes. They are templates over the
// listener, instantiated where a load is made: boundary/definition_table.cc
// for the NullListener of hosts' loads, boundary/observed_table.cc for the
// tools' ObserverListener, which libfyl therefore never holds.
#include "reader/bindings_pass.h"
#include "reader/definitions_pass.h"
#include "reader/include_handler.h"
#include "reader/top_level_read.h"

#endif  // FYL_READER_DEFINITION_FILE_READER_H_
