#include "analysis/name_index.h"

#include <algorithm>

#include "analysis/byte_order_sort.h"
#include "analysis/check_kinds.h"

namespace fyl_tool {

struct NameIndex::Search {
  std::string_view word;
  // Row `depth` of the edit-distance table: the distances of the prefix of
  // that length on the path being walked to each prefix of the word.
  std::vector<size_t> rows;
  size_t within = 0;
  bool skipping = false;
  std::string_view skip;  // with skipping, a name not to consider
  const Node* best = nullptr;
  size_t bestDistance = 0;
  size_t work = 0;  // rows filled
  const std::function<bool(std::string_view)>* accept = nullptr;
  bool sameForm = false;
  std::string digits;  // with sameForm, the word's
  bool plain = false;  // with sameForm, the word has no '#'
  size_t* Row(size_t depth) { return rows.data() + depth * (word.size() + 1); }

  // Whether a prefix that holds `*matched` of the word's digits keeps its
  // form when it goes on with `c`; counts a digit in.
  bool Keeps(unsigned char c, size_t* matched) const {
    if (c >= '0' && c <= '9') {
      if (*matched == digits.size() || static_cast<unsigned char>(digits[*matched]) != c)
        return false;
      ++*matched;
      return true;
    }
    return c != '#' || !plain;
  }

  // What a prefix may come to and still be worth walking on.
  size_t Reach() const { return std::min(within, bestDistance - 1); }

  // Fills row depth + 1 from row `depth` for the byte `c` (-1: a byte the
  // word has nowhere); returns its least entry. Only the band of the table
  // within `within` of its diagonal can stay within it; the cells around
  // the band read as farther.
  size_t Fill(size_t depth, int c) {
    const size_t m = word.size();
    const size_t* row = Row(depth);
    size_t* next = Row(depth + 1);
    const size_t far = within + 1;
    const size_t d = depth + 1;
    const size_t first = d > within ? d - within : 0;
    const size_t last = std::min(m, d + within);
    if (first > 0) next[first - 1] = far;
    if (last < m) next[last + 1] = far;
    size_t least = far;
    size_t j = first;
    if (j == 0) {
      next[0] = std::min(far, row[0] + 1);
      least = next[0];
      j = 1;
    }
    for (; j <= last; ++j) {
      const size_t same = static_cast<unsigned char>(word[j - 1]) == c ? 0 : 1;
      size_t cell = std::min(row[j], next[j - 1]) + 1;
      cell = std::min(cell, row[j - 1] + same);
      cell = std::min(cell, far);
      next[j] = cell;
      least = std::min(least, cell);
    }
    return least;
  }

  // The bytes the word has at the places of the band of row depth + 1, as
  // a set of 256 bits.
  void BandBytes(size_t depth, uint64_t bits[4]) const {
    const size_t d = depth + 1;
    const size_t first = d > within + 1 ? d - within : 1;
    const size_t last = std::min(word.size(), d + within);
    bits[0] = bits[1] = bits[2] = bits[3] = 0;
    for (size_t j = first; j <= last; ++j) {
      const unsigned char c = static_cast<unsigned char>(word[j - 1]);
      bits[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
};

NameIndex::NameIndex(const std::vector<std::string>& names)
    : NameIndex(std::vector<std::string_view>(names.begin(), names.end())) {}

NameIndex::NameIndex(std::vector<std::string_view> names) {
  SortByBytes(&names);
  // The sorted names' bytes side by side, each once, and how many each
  // shares with the one before, so that the nodes are made reading memory
  // in order.
  size_t total = 0;
  for (std::string_view name : names) total += name.size();
  bytes_.reserve(total);
  std::vector<uint32_t> starts;
  starts.reserve(names.size() + 1);
  std::vector<uint32_t> shared;
  shared.reserve(names.size());
  std::string_view before;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    size_t same = 0;
    if (i > 0) {
      const size_t most = std::min(before.size(), name.size());
      while (same < most && before[same] == name[same]) ++same;
      if (same == name.size() && same == before.size()) continue;  // a repeat
    }
    shared.push_back(static_cast<uint32_t>(same));
    starts.push_back(static_cast<uint32_t>(bytes_.size()));
    bytes_ += name;
    longest_ = std::max(longest_, name.size());
    before = name;
  }
  starts.push_back(static_cast<uint32_t>(bytes_.size()));
  names.clear();
  names.shrink_to_fit();
  const uint32_t count = static_cast<uint32_t>(starts.size() - 1);
  if (count == 0) return;

  // Breadth first: each node made holds the names [lo, hi), which share its
  // `split` bytes; its children are made, in byte order, when it is reached.
  struct Span {
    uint32_t lo, hi;
  };
  std::vector<Span> spans;
  spans.reserve(2 * size_t{count});
  nodes_.reserve(2 * size_t{count} + 1);
  labels_.reserve(2 * size_t{count} + 1);
  // Where the names [lo, hi) part: the least that two of them share, or
  // the end of the only one.
  auto made = [&](uint32_t lo, uint32_t hi, uint32_t split, unsigned char label) {
    spans.push_back({lo, hi});
    labels_.push_back(label);
    const uint32_t length = starts[lo + 1] - starts[lo];
    nodes_.push_back({starts[lo], length, hi - lo == 1 ? length : split, 0});
  };
  uint32_t rootSplit = UINT32_MAX;
  for (uint32_t i = 1; i < count; ++i) rootSplit = std::min(rootSplit, shared[i]);
  made(0, count, rootSplit, 0);
  for (size_t x = 0; x < spans.size(); ++x) {
    const Span span = spans[x];
    const uint32_t split = nodes_[x].split;
    nodes_[x].first = static_cast<uint32_t>(spans.size());
    if (span.hi - span.lo == 1) continue;
    uint32_t lo = span.lo;
    if (starts[lo + 1] - starts[lo] == split) ++lo;  // the name that ends here
    // A child's names run to the next name that differs at byte `split`.
    while (lo < span.hi) {
      uint32_t hi = lo + 1, least = UINT32_MAX;
      for (; hi < span.hi && shared[hi] > split; ++hi)
        least = std::min(least, shared[hi]);
      made(lo, hi, least, static_cast<unsigned char>(bytes_[starts[lo] + split]));
      lo = hi;
    }
  }
  nodes_.push_back({0, 0, 0, static_cast<uint32_t>(spans.size())});
}

// The first name of `node` ends at `depth`, whose row is filled, holding
// `digits` of the word's digits.
void NameIndex::Consider(Search* search, const Node& node, size_t depth,
                         size_t digits) const {
  if (search->sameForm && digits != search->digits.size()) return;
  const size_t m = search->word.size();
  const size_t distance = depth + search->within >= m && m + search->within >= depth
                              ? search->Row(depth)[m]
                              : search->within + 1;
  if (distance > 0 && distance < search->bestDistance && distance <= search->within &&
      !(search->skipping && search->skip.size() == node.length &&
        search->skip == std::string_view(bytes_).substr(node.at, node.length))) {
    if (search->accept != nullptr &&
        !(*search->accept)(std::string_view(bytes_.data() + node.at, node.length)))
      return;
    search->best = &node;
    search->bestDistance = distance;
  }
}

// The row of node `node`, at `depth`, is filled; `least` is its least
// entry, and its prefix holds `digits` of the word's digits. Its children
// are walked in byte order, so of two names as close the first found is
// kept; a later one must be closer.
void NameIndex::Visit(Search* search, uint32_t at, size_t depth, size_t least,
                      size_t digits) const {
  // The bytes up to the split, walked on while they can stay in reach.
  const Node& node = nodes_[at];
  const char* name = bytes_.data() + node.at;
  for (const size_t split = node.split; depth < split; ++depth) {
    const unsigned char c = static_cast<unsigned char>(name[depth]);
    if (search->sameForm && !search->Keeps(c, &digits)) return;
    ++search->work;
    least = search->Fill(depth, c);
    if (least > search->Reach()) return;
  }
  if (node.length == depth) Consider(search, node, depth, digits);
  const uint32_t begin = node.first, end = nodes_[at + 1].first;
  if (begin == end) return;
  // The row of a byte the word has at no place of the band is the same for
  // every such child: made once, and again only after another child's row
  // took its place. It is farther than this row by one at least; when it is
  // out of reach, only the other children are walked.
  bool othersInReach = least + 1 <= search->Reach();
  size_t others = 0;
  bool rowIsOthers = false;
  if (othersInReach) {
    ++search->work;
    others = search->Fill(depth, -1);
    rowIsOthers = true;
    othersInReach = others <= search->Reach();
  }
  uint64_t band[4];
  search->BandBytes(depth, band);
  for (uint32_t child = begin; child < end; ++child) {
    const unsigned char c = labels_[child];
    size_t childDigits = digits;
    if (search->sameForm && !search->Keeps(c, &childDigits)) continue;
    size_t reached = others;
    if (band[c >> 6] >> (c & 63) & 1) {
      ++search->work;
      reached = search->Fill(depth, c);
      rowIsOthers = false;
    } else if (!othersInReach) {
      continue;
    } else if (!rowIsOthers) {
      ++search->work;
      search->Fill(depth, -1);
      rowIsOthers = true;
    }
    // No name under this prefix comes closer than its row's least entry.
    if (reached <= search->Reach()) Visit(search, child, depth + 1, reached, childDigits);
  }
}

bool NameIndex::Find(Search* search, size_t within) const {
  search->within = within;
  search->bestDistance = within + 1;
  size_t* first = search->Row(0);
  for (size_t j = 0; j <= search->word.size(); ++j) first[j] = std::min(j, within + 1);
  ++search->work;
  Visit(search, 0, 0, 0, 0);
  return search->bestDistance <= within;
}

std::string NameIndex::Closest(std::string_view word) const {
  return Closest(word, nullptr);
}

std::string NameIndex::Closest(std::string_view word,
                               const std::function<bool(std::string_view)>& accept,
                               size_t most, Among among) const {
  if (nodes_.empty()) return "";
  // A slip is at most one edit in three characters, as Closest judges it.
  const size_t limit = std::min(most, std::max<size_t>(1, (word.size() + 2) / 3));
  Search search;
  search.word = word;
  if (accept) search.accept = &accept;
  if (among == Among::kSameForm) {
    search.sameForm = true;
    for (char c : word) {
      if (c >= '0' && c <= '9') search.digits += c;
    }
    search.plain = word.find('#') == std::string_view::npos;
  }
  search.rows.resize((longest_ + 1) * (word.size() + 1));
  // The closest name lies within one or two edits when a slip made the
  // word; only without one is every name within the limit looked at.
  const size_t tries[] = {1, 2, limit};
  bool found = false;
  for (size_t t = 0; t < 3 && !found; ++t) {
    if (tries[t] > limit || (t == 2 && limit <= 2)) break;
    found = Find(&search, tries[t]);
  }
  rows_ += search.work;
  return found ? Text(*search.best) : "";
}

bool NameIndex::OnlyClosest(std::string_view word, std::string_view closest) const {
  if (nodes_.empty()) return false;
  Search search;
  search.word = word;
  search.skipping = true;
  search.skip = closest;
  search.rows.resize((longest_ + 1) * (word.size() + 1));
  const size_t distance = EditDistance(std::string(word), std::string(closest));
  const bool other = Find(&search, distance);
  rows_ += search.work;
  return !other;
}

}  // namespace fyl_tool
