// The passes of a read over one file. Each takes the lines from where the
// reader stands and writes rows through the load's table and index. All are
// templates over the load's listener (read_listener.h), defined in
// bindings_pass.h, definitions_pass.h and include_handler.h.

#ifndef FYL_READER_PASSES_H_
#define FYL_READER_PASSES_H_

#include "reader/line_reader.h"
#include "reader/load_context.h"
#include "table/definition_row.h"

namespace fyl {

// From the line after the bindings header to the end of the file: gives every
// bound name a row and counts, in bindCount, the bindings that pass the
// filter. With a null filter it reads the section and changes nothing.
template <class Listener>
void BindingsPass(LoadContext<Listener>* context, LineReader* lines);

// From the start of the file to the bindings header: fills or creates the
// rows of the definition lines. Returns the file offset where the bindings
// header starts, or kNoHeaderMet when the pass ended without
// meeting it.
template <class Listener>
unsigned long long DefinitionsPass(LoadContext<Listener>* context, LineReader* lines);

// One include line of a top-level read: finds the named file as written or
// beside the including file, and reads it completely.
template <class Listener>
void HandleIncludeLine(LoadContext<Listener>* context, const Line& line);

}  // namespace fyl

#endif  // FYL_READER_PASSES_H_
