// The filter list: which bindings count.

#ifndef FYL_READER_FILTER_H_
#define FYL_READER_FILTER_H_

#include <stddef.h>

namespace fyl {

// A load's copy of the filter list, split into its tokens once, so that the
// test of a binding line costs work in proportion to the binding name and
// not to the list. Opaque; made by CopyFilterList.
struct FilterList;

// Whether the binding named `bindingName` passes `filterList`. A
// binding passes when its name is "ALL" (whatever the list), equals the whole
// list, or equals one of the list's tokens. Tokens are the runs of characters
// other than blank and 0x01; runs of those only separate. Comparisons are
// exact and case-sensitive. A null `filterList` is the empty list, which
// passes "ALL" alone. Allocates nothing.
bool MatchesFilter(const char* bindingName, const FilterList* filterList);

// The copy of `filter` (not null) that a load works with: the text and its
// token table in one allocation. Null when no memory could be had. Release
// it with FreeFilterList, which takes null too.
FilterList* CopyFilterList(const char* filter);
void FreeFilterList(FilterList* copy);

// The work done on `list` so far: bytes of the list and of binding names
// read, and table entries visited, by CopyFilterList and MatchesFilter.
// Tests compare it across sizes to prove that the cost grows linearly.
size_t FilterStepsForTesting(const FilterList* list);

// Tests may replace the allocator of the copy, to make it fail.
typedef void* (*FilterAllocator)(size_t count, size_t size);
void SetFilterAllocatorForTesting(FilterAllocator allocator);

}  // namespace fyl

#endif  // FYL_READER_FILTER_H_
