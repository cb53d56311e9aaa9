#include "reader/file_open.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace fyl {

#if defined(_WIN32)

namespace {

// Whether the UTF-8 reading can differ from the ANSI one and may be tried:
// a non-ASCII byte, and a length that the wide buffer holds.
bool MayReadAsUtf8(const char* path) {
  bool nonAscii = false;
  size_t length = 0;
  for (const char* p = path; *p != '\0'; ++p, ++length) {
    if ((unsigned char)*p >= 0x80) nonAscii = true;
  }
  return nonAscii && length <= kMaxUtf8PathLength;
}

}  // namespace

FILE* OpenFileToRead(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file != nullptr || !MayReadAsUtf8(path)) return file;
  // Each UTF-8 byte makes at most one UTF-16 unit. MB_ERR_INVALID_CHARS
  // refuses invalid UTF-8 rather than opening a name with U+FFFD in it.
  // WCHAR is char16_t in Wine's headers, wchar_t in the platform's; the C
  // runtime takes wchar_t, of the same 16-bit units on Windows.
  static_assert(sizeof(WCHAR) == sizeof(wchar_t), "UTF-16 units");
  WCHAR wide[kMaxUtf8PathLength + 1];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide,
                          kMaxUtf8PathLength + 1) == 0) {
    return nullptr;
  }
  return _wfopen((const wchar_t*)wide, L"rb");
}

#else

FILE* OpenFileToRead(const char* path) {
  return fopen(path, "rb");
}

#endif

}  // namespace fyl
