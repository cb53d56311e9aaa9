// Opening a file to read: the one place where a load turns a path into an
// open file (OpenToRead calls it for the host's path, for each include path
// as written and for the path beside the including file).
//
// On POSIX systems a path is bytes and opens as it is. On Windows a narrow
// path is read in the ANSI code page, which is how files saved in that code
// page name other files; but editors now save text as UTF-8, and an include
// line such as "[INCLUDE café.fyl]" saved so spells other characters in the
// ANSI code page and finds nothing. So on Windows a path that does not open
// in its ANSI reading, and that is valid UTF-8 with at least one non-ASCII
// byte and at most kMaxUtf8PathLength bytes, is opened once more in its UTF-8
// reading, through the wide API. The ANSI reading comes first, so files
// written in the code page open as they always have, and a path that names
// a file in both readings opens the ANSI one. An ASCII path reads the same
// either way and is tried once; one that is not valid UTF-8 is tried in the
// ANSI reading only.

#ifndef FYL_READER_FILE_OPEN_H_
#define FYL_READER_FILE_OPEN_H_

#include <stdio.h>

namespace fyl {

// The longest path (in bytes, its terminator not counted) that is tried in
// its UTF-8 reading: an include path never exceeds a line, and the reading
// is converted on the stack, without allocating.
enum { kMaxUtf8PathLength = 2047 };

// Opens `path` in binary mode for reading, as fopen(path, "rb") does, and on
// Windows in its UTF-8 reading when the ANSI one does not open (see above).
// Null when it opens in no reading, with errno as the last try left it.
FILE* OpenFileToRead(const char* path);

}  // namespace fyl

#endif  // FYL_READER_FILE_OPEN_H_
