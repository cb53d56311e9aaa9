// Reading a definition file into the table: the frame around the passes.
//
// A top-level read (nested 0), the read of the file the host names:
//   1. reads the whole file; if it cannot, returns 0 and touches nothing;
//   2. creates the table and its index when the object has none (a failed
//      index creation is retried by the next load), or empties the table;
//   3. header pass: up to the bindings header, reading each included file
//      completely at its include line; without a bindings header, returns 0;
//   4. bindings pass, to the end of the file;
//   5. definitions pass, from the start of the file to the bindings header;
// and returns 1, or 0 when the table store failed on the way.
// A nested read, of an included file, does no set-up and ignores include
// lines, so inclusion is one level deep.

#ifndef FYL_READER_DEFINITION_FILE_READER_H_
#define FYL_READER_DEFINITION_FILE_READER_H_

#include "reader/line_reader.h"
#include "reader/load_context.h"

namespace fyl {

// The filter copy is made by the top-level read and shared by its nested
// reads; `context->filterCopy` need not be set by the caller.
int ReadDefinitionFile(LoadContext* context, const char* path, int nested);

// The path of an include line ("[INCLUDE path]") into `out`, which holds
// kLineBufferSize bytes. False when the path is empty.
bool TakeIncludePath(const Line& line, char* out);

}  // namespace fyl

#endif  // FYL_READER_DEFINITION_FILE_READER_H_
