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
// and returns 1, or 0 when the load failed on the way: the table store
// refused a row, or an included file was found and could not be read to its
// end. A failed load stops there and keeps the rows written so far.
// A nested read, of an included file, does no set-up and ignores include
// lines, so inclusion is one level deep. An included file that is not found
// (see ReadWholeFile) is passed over.

#ifndef FYL_READER_DEFINITION_FILE_READER_H_
#define FYL_READER_DEFINITION_FILE_READER_H_

#include "reader/line_reader.h"
#include "reader/load_context.h"

namespace fyl {

// The filter copy is made by the top-level read and shared by its nested
// reads; `context->filterCopy` need not be set by the caller.
int ReadDefinitionFile(LoadContext* context, const char* path, int nested);

// The passes of a nested read over `file`, the text of the included file
// read from `path`.
int ReadIncludedFile(LoadContext* context, const char* path, const FileText& file);

// The path of an include line ("[INCLUDE path]") into `out`, which holds
// kLineBufferSize bytes. False when the path is empty.
bool TakeIncludePath(const Line& line, char* out);

// Windows opens a device, not a file, for a last path component named CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (also with a superscript 1, 2 or
// 3), CONIN$ or CONOUT$: in any letter case, with any extension, with blanks
// before the extension. Returns where that name stands in `path` and its
// length in `*length`, or null when the last component names no device.
// Include paths that name one are not opened on Windows.
const char* FindWindowsDeviceName(const char* path, size_t* length);

}  // namespace fyl

#endif  // FYL_READER_DEFINITION_FILE_READER_H_
