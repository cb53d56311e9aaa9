// The filter list: which bindings count.

#ifndef FYL_READER_FILTER_H_
#define FYL_READER_FILTER_H_

#include <stddef.h>

namespace fyl {

// 1 when the binding named `bindingName` passes `filterList`, else 0. A
// binding passes when its name is "ALL" (whatever the list), equals the whole
// list, or equals one of the list's tokens. Tokens are the runs of characters
// other than blank and 0x01; runs of those only separate. Comparisons are
// exact and case-sensitive.
int MatchesFilter(const char* bindingName, const char* filterList);

// The copy of the filter list a load works with: fresh zero-filled storage
// of the list's length plus two bytes. Null when no memory could be had.
char* CopyFilterList(const char* filter);
void FreeFilterList(char* copy);

// Tests may replace the allocator of the copy, to make it fail.
typedef void* (*FilterAllocator)(size_t count, size_t size);
void SetFilterAllocatorForTesting(FilterAllocator allocator);

}  // namespace fyl

#endif  // FYL_READER_FILTER_H_
