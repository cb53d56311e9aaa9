// Scratch directories for the tests, the one place where they are made.
//
// ctest runs every case in a process of its own, many at a time, over and
// over; under AddressSanitizer, valgrind or Wine those processes have the
// same addresses, and Wine hands out the same process ids run after run. So
// nothing about a process may name its directory: each is made by an
// exclusive create under a random name, and a name that exists already is
// given up for another, never shared.
//
// Only the C library and the system's calls, so that every test can link it:
// the host tests that see nothing of the library but its public header, and
// the host test of the Microsoft C++ ABI build, which has no C++ library.

#ifndef FYL_TESTS_SCRATCH_DIR_H_
#define FYL_TESTS_SCRATCH_DIR_H_

#include <stddef.h>

namespace fyl_test {

// Makes a new, empty directory "<prefix>-<random>" under the temporary
// directory ($TMPDIR or /tmp; on Windows GetTempPath's) and writes its path,
// without a trailing separator, to `path`. Returns true when it is made;
// false when none could be, with `path` holding the reason.
bool MakeScratchDirectory(const char* prefix, char* path, size_t size);

// Removes the directory and everything in it, without following links out of
// it. Returns false if anything is left.
bool RemoveScratchDirectory(const char* path);

}  // namespace fyl_test

#endif  // FYL_TESTS_SCRATCH_DIR_H_
