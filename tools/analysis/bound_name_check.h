// The check of the bound names, which needs the whole load: a bound name
// that no definition answers, nor any of its shorter forms, with the defined
// name a slip away as its suggestion.
//
// After a load that ends well, the table of defined places tells which
// names are defined, in batches, without asking the store; the store is
// asked only for the rest. The suggestion index is made only once a name is
// unknown, on a thread of its own while the other names are still looked
// up, and many suggestions are searched for on a few threads (each search
// only reads the index); the findings are told in the order of the names.

#ifndef FYL_TOOLS_ANALYSIS_BOUND_NAME_CHECK_H_
#define FYL_TOOLS_ANALYSIS_BOUND_NAME_CHECK_H_

#include "analysis/diagnostics.h"
#include "analysis/loaded_table.h"

namespace fyl_tool {

// `loaded`: the load ended well, so what its observer heard defined is what
// the table holds. Throws std::bad_alloc when there is too little memory.
void CheckBoundNames(const LoadedTable& table, bool loaded,
                     DiagnosticsObserver* observer);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_BOUND_NAME_CHECK_H_
