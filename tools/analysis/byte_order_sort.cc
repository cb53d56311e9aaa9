#include "analysis/byte_order_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define FYL_PREFETCH(address) __builtin_prefetch(address)
#else
#define FYL_PREFETCH(address) ((void)(address))
#endif

namespace fyl_tool {
namespace {

struct Keyed {
  uint64_t key;      // bytes [depth, depth + 8) of the text, big-endian, 0 past its end
  const char* data;  // the text's bytes
  uint32_t size;     // and their number
  uint32_t length;   // of the text from depth on, 9 for any longer than the key
};

// Of two texts whose next bytes are equal, the one that ends there is the
// lesser; this also keeps apart a text that ends from one that goes on with
// zero bytes.
struct Before {
  bool operator()(const Keyed& a, const Keyed& b) const {
    return a.key != b.key ? a.key < b.key : a.length < b.length;
  }
};

// Many keys are sorted by their bytes, least significant first, each pass
// stable (the length first, as the least significant): a few passes over
// memory in order instead of a comparison sort's jumps.
void RadixSort(Keyed* begin, Keyed* end, std::vector<Keyed>* scratch) {
  const size_t n = static_cast<size_t>(end - begin);
  scratch->resize(n);
  Keyed* from = begin;
  Keyed* to = scratch->data();
  for (int pass = 0; pass < 9; ++pass) {
    auto digit = [pass](const Keyed& k) {
      return pass == 0 ? k.length
                       : static_cast<uint32_t>(k.key >> (8 * (pass - 1)) & 255);
    };
    size_t counts[256] = {};
    for (size_t i = 0; i < n; ++i) ++counts[digit(from[i])];
    if (counts[digit(from[0])] == n) continue;  // every key alike here
    size_t at = 0;
    for (size_t& count : counts) {
      const size_t here = count;
      count = at;
      at += here;
    }
    for (size_t i = 0; i < n; ++i) to[counts[digit(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != begin) std::copy(from, from + n, begin);
}

void Sort(Keyed* begin, Keyed* end, size_t depth, std::vector<Keyed>* scratch) {
  // The texts' bytes are far apart once sorted: asked for a few ahead.
  constexpr std::ptrdiff_t kAhead = 8;
  for (Keyed* k = begin; k != end && k - begin < kAhead; ++k)
    FYL_PREFETCH(k->data + depth);
  for (Keyed* k = begin; k != end; ++k) {
    if (end - k > kAhead) FYL_PREFETCH(k[kAhead].data + depth);
    const size_t left = k->size > depth ? k->size - depth : 0;
    const size_t n = std::min<size_t>(left, 8);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(k->data) + depth;
    uint64_t key = 0;
    if (n == 8) {
      for (size_t i = 0; i < 8; ++i) key = key << 8 | bytes[i];
    } else {
      for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < n ? bytes[i] : 0u);
    }
    k->key = key;
    k->length = static_cast<uint32_t>(std::min<size_t>(left, 9));
  }
  if (end - begin > 1024) {
    RadixSort(begin, end, scratch);
  } else {
    std::sort(begin, end, Before());
  }
  // Only texts that tie on all eight bytes and go on need their next ones.
  for (Keyed* run = begin; run != end;) {
    Keyed* stop = run + 1;
    while (stop != end && stop->key == run->key && stop->length == run->length) ++stop;
    if (stop - run > 1 && run->length > 8) Sort(run, stop, depth + 8, scratch);
    run = stop;
  }
}

}  // namespace

void SortByBytes(std::vector<std::string_view>* texts) {
  std::vector<Keyed> keyed(texts->size());
  for (size_t i = 0; i < keyed.size(); ++i) {
    keyed[i].data = (*texts)[i].data();
    keyed[i].size = static_cast<uint32_t>((*texts)[i].size());
  }
  std::vector<Keyed> scratch;
  Sort(keyed.data(), keyed.data() + keyed.size(), 0, &scratch);
  for (size_t i = 0; i < keyed.size(); ++i) {
    (*texts)[i] = std::string_view(keyed[i].data, keyed[i].size);
  }
}

}  // namespace fyl_tool
