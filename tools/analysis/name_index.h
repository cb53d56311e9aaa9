// "Did you mean": the defined name closest to a name no definition answers,
// found in an index of the names built once per load instead of by
// comparing the name with every one of them.
//
// The answer is Closest's (check_kinds.h) over the same names: the name at
// the least edit distance within the slip limit, the least in byte order
// among those as close, never the name itself. The index is the names
// sorted, which is a trie laid out flat: the names that share a prefix
// stand together, so one row of the edit-distance table serves all of them,
// and a prefix already farther than the distance sought is left with every
// name under it. A search first asks for a name one edit away, then two,
// and only then for any within the limit; a name that a slip made has its
// answer close by, and what that costs depends on the names around it, not
// on how many names there are.

#ifndef FYL_TOOLS_ANALYSIS_NAME_INDEX_H_
#define FYL_TOOLS_ANALYSIS_NAME_INDEX_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fyl_tool {

class NameIndex {
 public:
  NameIndex() = default;
  // Indexes `names` (repeats count once).
  explicit NameIndex(std::vector<std::string> names);
  // Its views point into its own bytes.
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  // What Closest(word, names) returns: "" when no name is a slip away.
  std::string Closest(std::string_view word) const;

  // The work of every search so far: rows of the edit-distance table, one
  // for each prefix of a name that a search looked at. A comparison with
  // each name, as Closest makes, costs one row per byte of every name.
  size_t rows() const { return rows_; }

 private:
  // The searches' state: the word, the distance sought, and the best name
  // found so far (at index `best`, distance `bestDistance`).
  struct Search;
  void Visit(Search* search, size_t depth, size_t lo, size_t hi) const;
  bool Find(Search* search, size_t within) const;

  // Sorted, each once, their bytes side by side in `bytes_` so that names
  // walked together are read together.
  std::vector<std::string_view> names_;
  std::string bytes_;
  size_t longest_ = 0;
  mutable size_t rows_ = 0;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_NAME_INDEX_H_
