#include "analysis/name_index.h"

#include <algorithm>

namespace fyl_tool {

struct NameIndex::Search {
  std::string_view word;
  // Row `depth` of the edit-distance table: the distances of the prefix of
  // that length on the path being walked to each prefix of the word.
  std::vector<size_t> rows;
  size_t within = 0;
  size_t best = 0;
  size_t bestDistance = 0;
  size_t* Row(size_t depth) { return rows.data() + depth * (word.size() + 1); }
};

NameIndex::NameIndex(std::vector<std::string> names) : names_(std::move(names)) {
  std::sort(names_.begin(), names_.end());
  names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
  for (const std::string& name : names_) longest_ = std::max(longest_, name.size());
}

// The names [lo, hi) share their first `depth` bytes, whose row is filled.
// They are walked in byte order, so of two names as close the first found
// is kept; a later one must be closer.
void NameIndex::Visit(Search* search, size_t depth, size_t lo, size_t hi) const {
  const size_t m = search->word.size();
  const size_t* row = search->Row(depth);
  if (names_[lo].size() == depth) {
    size_t distance = row[m];
    if (distance > 0 && distance < search->bestDistance && distance <= search->within) {
      search->best = lo;
      search->bestDistance = distance;
    }
    ++lo;
  }
  size_t* next = search->Row(depth + 1);
  while (lo < hi) {
    const unsigned char c = static_cast<unsigned char>(names_[lo][depth]);
    size_t end = static_cast<size_t>(
        std::partition_point(names_.begin() + static_cast<std::ptrdiff_t>(lo),
                             names_.begin() + static_cast<std::ptrdiff_t>(hi),
                             [&](const std::string& name) {
                               return static_cast<unsigned char>(name[depth]) <= c;
                             }) -
        names_.begin());
    ++rows_;
    next[0] = row[0] + 1;
    size_t least = next[0];
    for (size_t j = 1; j <= m; ++j) {
      size_t same = static_cast<unsigned char>(search->word[j - 1]) == c ? 0 : 1;
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + same});
      least = std::min(least, next[j]);
    }
    // No name under this prefix comes closer than its row's least entry.
    if (least <= search->within && least < search->bestDistance) {
      Visit(search, depth + 1, lo, end);
    }
    lo = end;
  }
}

bool NameIndex::Find(Search* search, size_t within) const {
  search->within = within;
  search->bestDistance = within + 1;
  size_t* first = search->Row(0);
  for (size_t j = 0; j <= search->word.size(); ++j) first[j] = j;
  ++rows_;
  Visit(search, 0, 0, names_.size());
  return search->bestDistance <= within;
}

std::string NameIndex::Closest(std::string_view word) const {
  if (names_.empty()) return "";
  // A slip is at most one edit in three characters, as Closest judges it.
  const size_t limit = std::max<size_t>(1, (word.size() + 2) / 3);
  Search search;
  search.word = word;
  search.rows.resize((longest_ + 1) * (word.size() + 1));
  // The closest name lies within one or two edits when a slip made the
  // word; only without one is every name within the limit looked at.
  for (size_t within : {size_t{1}, size_t{2}}) {
    if (within > limit) return "";
    if (Find(&search, within)) return names_[search.best];
  }
  return limit > 2 && Find(&search, limit) ? names_[search.best] : "";
}

}  // namespace fyl_tool
