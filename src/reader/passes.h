// The passes of a read over one file. Each takes the lines from where the
// reader stands and writes rows through the load's table and index.

#ifndef FYL_READER_PASSES_H_
#define FYL_READER_PASSES_H_

#include "reader/line_reader.h"
#include "reader/load_context.h"
#include "table/definition_row.h"

namespace fyl {

// From the line after the bindings header to the end of the file: gives every
// bound name a row and counts, in bindCount, the bindings that pass the
// filter. With a null filter it reads the section and changes nothing.
void BindingsPass(LoadContext* context, LineReader* lines);

// From the start of the file to the bindings header: fills or creates the
// rows of the definition lines.
void DefinitionsPass(LoadContext* context, LineReader* lines);

// One definition line, as the definitions pass applies it, built in the
// pass's working row.
void ApplyDefinitionLine(LoadContext* context, const Line& line, DefinitionRow* working);

// One include line of a top-level read: finds the named file as written or
// beside the including file, and reads it completely.
void HandleIncludeLine(LoadContext* context, const Line& line);

}  // namespace fyl

#endif  // FYL_READER_PASSES_H_
