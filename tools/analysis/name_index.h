// "Did you mean": the defined name closest to a name no definition answers,
// found in an index of the names built once per load instead of by
// comparing the name with every one of them.
//
// The answer is Closest's (check_kinds.h) over the same names: the name at
// the least edit distance within the slip limit, the least in byte order
// among those as close, never the name itself. The index is a trie of the
// names, its nodes in breadth-first order so that the children of a node
// stand side by side: the names that share a prefix share its node, so one
// row of the edit-distance table serves all of them, and a prefix already
// farther than the distance sought is left with every name under it. A run
// of bytes that only one child goes on with is walked without nodes. Where
// a prefix has used up the edits allowed, only the children whose byte the
// word has at one of the places still in reach can stay within them, and
// only those are looked at. A search first asks for a name one edit away,
// then two, and only then for any within the limit; a name that a slip made
// has its answer close by, and what that costs depends on the names around
// it, not on how many names there are.

#ifndef FYL_TOOLS_ANALYSIS_NAME_INDEX_H_
#define FYL_TOOLS_ANALYSIS_NAME_INDEX_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fyl_tool {

class NameIndex {
 public:
  NameIndex() = default;
  // Indexes `names` (repeats count once); the views need to hold only while
  // the index is made.
  explicit NameIndex(std::vector<std::string_view> names);
  explicit NameIndex(const std::vector<std::string>& names);

  // What Closest(word, names) returns: "" when no name is a slip away.
  // Searches on many threads at once do not disturb each other.
  std::string Closest(std::string_view word) const;
  // Which names a search looks at. kSameForm: only those with the word's
  // digits, in its order ("Pump12" for "Pmup12", never "Pump13"), and
  // without a '#' when the word has none. A prefix that already breaks
  // that is left with every name under it, so that a test refusing those
  // names does not make the search walk every name within its reach, as it
  // does when the near names differ only in their numbers.
  enum class Among { kEveryName, kSameForm };

  // The same among the names that `accept` takes (and `among` lets in): the
  // closest of those, whatever closer names it refuses, and at most `most`
  // edits away. `accept` is asked only about names that would be the answer
  // so far, so it may cost more than a step.
  std::string Closest(std::string_view word,
                      const std::function<bool(std::string_view)>& accept,
                      size_t most = SIZE_MAX, Among among = Among::kEveryName) const;
  // Whether no other name is as close to `word` as `closest` (one Closest
  // gave): the answer is then no pick among several.
  bool OnlyClosest(std::string_view word, std::string_view closest) const;

  // The work of every search so far: rows of the edit-distance table, one
  // for each prefix of a name that a search worked out. A comparison with
  // each name, as Closest makes, costs one row per byte of every name.
  size_t rows() const { return rows_.load(); }

 private:
  struct Node {
    uint32_t at, length, split, first;
  };
  struct Search;
  void Visit(Search* search, uint32_t at, size_t depth, size_t least,
             size_t digits) const;
  void Consider(Search* search, const Node& node, size_t depth, size_t digits) const;
  std::string Text(const Node& node) const { return bytes_.substr(node.at, node.length); }
  bool Find(Search* search, size_t within) const;

  // Node 0 is the root (the empty prefix). A node stands for the prefix
  // its names share, bytes [0, split) of its first name (`at`, `length` in
  // bytes_): the byte labels_[x] that leads to it from its parent, then
  // bytes no other name parts on, walked without nodes. Its children are
  // the nodes [first, the next node's first), in byte order; its first name
  // ends at the split or goes on to one of them. A node without children
  // holds one name. The last node only ends the one before.
  std::vector<Node> nodes_;
  std::vector<unsigned char> labels_;
  // The names, sorted, side by side.
  std::string bytes_;
  size_t longest_ = 0;
  mutable std::atomic<size_t> rows_{0};
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_NAME_INDEX_H_
