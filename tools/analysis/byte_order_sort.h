// Sorting many short texts in byte order (as std::string compares them)
// without comparing them byte by byte: they are sorted by their first eight
// bytes read as one number, and only those that tie are sorted again by the
// next eight. Names that share long prefixes (every "Site07.Line3." of a
// plant) then cost a few number comparisons each instead of a memcmp over
// their common prefix at every comparison, in memory one sort touches in
// order instead of the texts' scattered bytes.

#ifndef FYL_TOOLS_ANALYSIS_BYTE_ORDER_SORT_H_
#define FYL_TOOLS_ANALYSIS_BYTE_ORDER_SORT_H_

#include <string_view>
#include <vector>

namespace fyl_tool {

// Sorts `texts` in byte order; equal texts end up side by side.
void SortByBytes(std::vector<std::string_view>* texts);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_BYTE_ORDER_SORT_H_
