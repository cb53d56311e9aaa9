// Finding the definition of a name.

#ifndef FYL_LOOKUP_FIND_DEFINITION_H_
#define FYL_LOOKUP_FIND_DEFINITION_H_

#include "lookup/key_filter.h"
#include "table/definition_row.h"

namespace fyl {

// The row every lookup of the process builds its query in and answers from.
// Zero-filled at load time; only lookups write it.
extern DefinitionRow sharedQueryRow;

// What a lookup asks: the store's index (null before a load made one: nothing
// is found) and the filter of the keys the last load defined.
struct LookupIndex {
  void* index;
  KeyFilter filter;
};

// Looks `key` up through `lookup`. The variant suffix is split off the key
// (cut at 63 characters) once; the name is tried as it stands and then
// without its leading dotted components, each time with that variant suffix,
// until a row with a value type turns up. On a
// hit, points the text outputs into sharedQueryRow, copies the precision and
// returns 1; otherwise returns 0 and writes no output. A null key finds
// nothing.
int FindDefinition(const LookupIndex* lookup, const char* key, const char** valueType,
                   const char** text1, const char** text2, const char** text3,
                   int* precision);

}  // namespace fyl

#endif  // FYL_LOOKUP_FIND_DEFINITION_H_
