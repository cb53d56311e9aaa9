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

NameIndex::NameIndex(std::vector<std::string> names) {
  // Sorted as views into one block of their bytes, which a sort reads from
  // far fewer cache lines than the strings', then laid out again in order.
  std::string loose;
  for (const std::string& name : names) loose += name;
  std::vector<std::string_view> order;
  order.reserve(names.size());
  for (size_t i = 0, at = 0; i < names.size(); at += names[i++].size()) {
    order.emplace_back(loose.data() + at, names[i].size());
  }
  names.clear();
  names.shrink_to_fit();
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  bytes_.reserve(loose.size());
  for (std::string_view name : order) bytes_ += name;
  names_.reserve(order.size());
  for (size_t i = 0, at = 0; i < order.size(); at += order[i++].size()) {
    names_.emplace_back(bytes_.data() + at, order[i].size());
    longest_ = std::max(longest_, order[i].size());
  }
}

// The names [lo, hi) share their first `depth` bytes, whose row is filled.
// They are walked in byte order, so of two names as close the first found
// is kept; a later one must be closer.
void NameIndex::Visit(Search* search, size_t depth, size_t lo, size_t hi) const {
  const size_t m = search->word.size();
  const size_t* row = search->Row(depth);
  if (names_[lo].size() == depth) {
    size_t distance = depth + search->within >= m && m + search->within >= depth
                          ? row[m]
                          : search->within + 1;
    if (distance > 0 && distance < search->bestDistance && distance <= search->within) {
      search->best = lo;
      search->bestDistance = distance;
    }
    ++lo;
  }
  if (lo == hi) return;
  size_t* next = search->Row(depth + 1);
  // Only the band of the table within `within` of its diagonal can stay
  // within it; the cells around the band read as farther.
  const size_t far = search->within + 1;
  const size_t d = depth + 1;
  const size_t first = d > search->within ? d - search->within : 0;
  const size_t last = std::min(m, d + search->within);
  if (first > 0) next[first - 1] = far;
  if (last < m) next[last + 1] = far;
  while (lo < hi) {
    const unsigned char c = static_cast<unsigned char>(names_[lo][depth]);
    // The end of the names under this child: galloping from its start, as
    // most children deep in the names hold one or a few.
    auto under = [&](size_t i) {
      return static_cast<unsigned char>(names_[i][depth]) <= c;
    };
    size_t step = 1, from = lo + 1;
    while (from + step < hi && under(from + step)) {
      from += step;
      step *= 2;
    }
    size_t end = static_cast<size_t>(
        std::partition_point(
            names_.begin() + static_cast<std::ptrdiff_t>(from),
            names_.begin() + static_cast<std::ptrdiff_t>(std::min(hi, from + step + 1)),
            [&](std::string_view name) {
              return static_cast<unsigned char>(name[depth]) <= c;
            }) -
        names_.begin());
    ++rows_;
    size_t least = far;
    for (size_t j = first; j <= last; ++j) {
      size_t cell = far;
      if (j == 0) {
        cell = std::min(far, row[0] + 1);
      } else {
        size_t same = static_cast<unsigned char>(search->word[j - 1]) == c ? 0 : 1;
        cell = std::min({far, row[j] + 1, next[j - 1] + 1, row[j - 1] + same});
      }
      next[j] = cell;
      least = std::min(least, cell);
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
  for (size_t j = 0; j <= search->word.size(); ++j) first[j] = std::min(j, within + 1);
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
    if (Find(&search, within)) return std::string(names_[search.best]);
  }
  return limit > 2 && Find(&search, limit) ? std::string(names_[search.best]) : "";
}

}  // namespace fyl_tool
