#include "reader/filter.h"

#include <stdlib.h>
#include <string.h>

namespace fyl {
namespace {

FilterAllocator gAllocator = calloc;

bool IsSeparator(char c) {
  return c == ' ' || c == '\x01';
}

}  // namespace

int MatchesFilter(const char* bindingName, const char* filterList) {
  if (strcmp(bindingName, "ALL") == 0) return 1;
  if (filterList[0] == '\0') return 0;
  if (strcmp(bindingName, filterList) == 0) return 1;
  size_t nameLength = strlen(bindingName);
  const char* p = filterList;
  while (*p != '\0') {
    while (IsSeparator(*p)) ++p;
    const char* token = p;
    while (*p != '\0' && !IsSeparator(*p)) ++p;
    size_t length = (size_t)(p - token);
    if (length > 0 && length == nameLength && memcmp(token, bindingName, length) == 0) {
      return 1;
    }
  }
  return 0;
}

char* CopyFilterList(const char* filter) {
  size_t length = strlen(filter);
  char* copy = (char*)gAllocator(length + 2, 1);
  if (copy != nullptr) memcpy(copy, filter, length);
  return copy;
}

void FreeFilterList(char* copy) {
  free(copy);
}

void SetFilterAllocatorForTesting(FilterAllocator allocator) {
  gAllocator = allocator != nullptr ? allocator : calloc;
}

}  // namespace fyl
