// What a file loads to, for the proof that formatting keeps meaning: the
// tests and the fuzzer load a file and its formatted text under every filter
// list that the file's bindings give and compare the tables.

#ifndef FYL_TOOLS_FMT_SAME_TABLE_H_
#define FYL_TOOLS_FMT_SAME_TABLE_H_

#include <stddef.h>

#include <optional>
#include <string>
#include <vector>

namespace fyl_fmt {

using FilterList = std::optional<std::string>;  // no value: a load without one

// The binding names of the text's bindings section as the reader trims
// them, each once, in the order they first stand there; at most `maxNames`.
std::vector<std::string> BindingNamesOf(const std::string& text, size_t maxNames);

// The filter lists that binding names give: no filter list, the empty one,
// "[ALL]", each name alone, and all of them together, a blank between two.
std::vector<FilterList> FilterListsFor(const std::vector<std::string>& names);

// FilterListsFor(BindingNamesOf(text, maxNames)).
std::vector<FilterList> FilterListsOf(const std::string& text, size_t maxNames);

// For each filter list, the load's result and every row of the table, every
// column, in insertion order, as one text.
std::vector<std::string> TablesOf(const std::string& path,
                                  const std::vector<FilterList>& filters);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_SAME_TABLE_H_
