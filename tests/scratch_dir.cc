#include "scratch_dir.h"

#if defined(_WIN32)
// rand_s, the C runtime's face of the system's random source; declared only
// on request, which must come before the first <stdlib.h>.
#define _CRT_RAND_S
#include <windows.h>
#else
#include <ftw.h>
#endif

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fyl_test {

namespace {

#if defined(_WIN32)

// Windows has no mkdtemp; CreateDirectoryA fails on a name that exists,
// which makes it the same exclusive create.
bool MakeUnder(const char* base, const char* prefix, char* path, size_t size) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned int high = 0, low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0) {
      snprintf(path, size, "rand_s failed");
      return false;
    }
    int length = snprintf(path, size, "%s%s-%08x%08x", base, prefix, high, low);
    if (length < 0 || static_cast<size_t>(length) >= size) {
      snprintf(path, size, "the path under %s is too long", base);
      return false;
    }
    if (CreateDirectoryA(path, nullptr)) return true;
    DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) {
      char made[MAX_PATH];
      snprintf(made, sizeof made, "%s", path);
      snprintf(path, size, "CreateDirectoryA(%s) failed: error %lu", made,
               static_cast<unsigned long>(error));
      return false;
    }
  }
  snprintf(path, size, "every name tried under %s exists", base);
  return false;
}

bool RemoveTree(const char* path) {
  char pattern[MAX_PATH];
  int length = snprintf(pattern, sizeof pattern, "%s\\*", path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof pattern) return false;
  bool ok = true;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (strcmp(entry.cFileName, ".") == 0 || strcmp(entry.cFileName, "..") == 0)
        continue;
      char child[MAX_PATH];
      length = snprintf(child, sizeof child, "%s\\%s", path, entry.cFileName);
      if (length < 0 || static_cast<size_t>(length) >= sizeof child) {
        ok = false;
        continue;
      }
      DWORD attributes = entry.dwFileAttributes;
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesA(child, attributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ok = DeleteFileA(child) && ok;
      } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        ok = RemoveDirectoryA(child) && ok;  // the link, not what it points to
      } else {
        ok = RemoveTree(child) && ok;
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  return RemoveDirectoryA(path) && ok;
}

#else

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path) == 0 ? 0 : 1;
}

#endif

}  // namespace

bool MakeScratchDirectory(const char* prefix, char* path, size_t size) {
  if (size == 0) return false;
#if defined(_WIN32)
  char base[MAX_PATH + 1];  // ends in a backslash
  DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length >= sizeof base) {
    snprintf(path, size, "GetTempPathA failed");
    return false;
  }
  return MakeUnder(base, prefix, path, size);
#else
  const char* base = getenv("TMPDIR");
  if (base == nullptr || base[0] == '\0') base = "/tmp";
  int length = snprintf(path, size, "%s/%s-XXXXXX", base, prefix);
  if (length < 0 || static_cast<size_t>(length) >= size) {
    snprintf(path, size, "the path under %s is too long", base);
    return false;
  }
  if (mkdtemp(path) != nullptr) return true;
  int error = errno;
  snprintf(path, size, "mkdtemp under %s failed: %s", base, strerror(error));
  return false;
#endif
}

bool RemoveScratchDirectory(const char* path) {
#if defined(_WIN32)
  return RemoveTree(path);
#else
  // Depth first, so that a directory is empty when its turn comes; links are
  // removed, not followed.
  return nftw(path, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
#endif
}

}  // namespace fyl_test
