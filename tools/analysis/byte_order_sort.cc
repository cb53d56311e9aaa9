#include "analysis/byte_order_sort.h"

#include <algorithm>
#include <cstdint>

namespace fyl_tool {
namespace {

struct Keyed {
  uint64_t key;     // bytes [depth, depth + 8) of the text, big-endian, 0 past its end
  uint32_t length;  // of the text from depth on, 9 for any longer than the key
  uint32_t text;    // its index
};

bool Before(const Keyed& a, const Keyed& b) {
  // Of two texts whose next bytes are equal, the one that ends there is the
  // lesser; this also keeps apart a text that ends from one that goes on
  // with zero bytes.
  return a.key != b.key ? a.key < b.key : a.length < b.length;
}

void Sort(const std::vector<std::string_view>& texts, Keyed* begin, Keyed* end,
          size_t depth) {
  for (Keyed* k = begin; k != end; ++k) {
    const std::string_view text = texts[k->text];
    const size_t left = text.size() > depth ? text.size() - depth : 0;
    const size_t n = std::min<size_t>(left, 8);
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      key = key << 8 | (i < n ? static_cast<unsigned char>(text[depth + i]) : 0u);
    }
    k->key = key;
    k->length = static_cast<uint32_t>(std::min<size_t>(left, 9));
  }
  std::sort(begin, end, Before);
  // Only texts that tie on all eight bytes and go on need their next ones.
  for (Keyed* run = begin; run != end;) {
    Keyed* stop = run + 1;
    while (stop != end && stop->key == run->key && stop->length == run->length) ++stop;
    if (stop - run > 1 && run->length > 8) Sort(texts, run, stop, depth + 8);
    run = stop;
  }
}

}  // namespace

void SortByBytes(std::vector<std::string_view>* texts) {
  std::vector<Keyed> keyed(texts->size());
  for (size_t i = 0; i < keyed.size(); ++i) keyed[i].text = static_cast<uint32_t>(i);
  Sort(*texts, keyed.data(), keyed.data() + keyed.size(), 0);
  std::vector<std::string_view> sorted;
  sorted.reserve(texts->size());
  for (const Keyed& k : keyed) sorted.push_back((*texts)[k.text]);
  texts->swap(sorted);
}

}  // namespace fyl_tool
