// Sorting texts eight bytes at a time: the order std::sort gives, also where
// the eight-byte keys tie (a text that ends against one that goes on with
// zero bytes, long shared prefixes) and where many texts take the radix
// passes.

#include "analysis/byte_order_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

void ExpectSortedAsStdSortDoes(const std::vector<std::string>& texts) {
  std::vector<std::string_view> sorted(texts.begin(), texts.end());
  std::vector<std::string_view> expected = sorted;
  std::sort(expected.begin(), expected.end());
  fyl_tool::SortByBytes(&sorted);
  ASSERT_EQ(sorted.size(), expected.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    ASSERT_EQ(sorted[i], expected[i]) << "at " << i << " of " << sorted.size();
  }
}

TEST(ByteOrderSortTest, SortsAsStdSortDoes) {
  using namespace std::string_literals;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      {"b", "a", "b", ""},
      // Ties on eight bytes: a text that ends, and others that go on, also
      // with zero bytes, which the keys pad with.
      {"abcdefgh", "abcdefghi", "abcdefgh\0"s, "abcdefg", "abcdefgh\0\0"s, "abcdefgh"},
      {"ab\0"s, "ab", "ab\0\0"s, "a", "ab\x01"},
      // Bytes past 0x7F come after the others, as memcmp orders them.
      {"x\xC3\xA9", "xz", "x\x7F", "x\xFF", "x"},
      // Prefixes shared past eight and sixteen bytes.
      {"Site07.Line3.Pump0421.Flow", "Site07.Line3.Pump0421.Flow#raw",
       "Site07.Line3.Pump0421.Flaw", "Site07.Line3.Pump042.Flow", "Site07.Line3.Pump"},
  };
  for (const auto& texts : cases) ExpectSortedAsStdSortDoes(texts);
}

TEST(ByteOrderSortTest, SortsManyTextsAsStdSortDoes) {
  std::mt19937 random(20260101);
  // Few letters and lengths around the keys' eight bytes: many ties, and
  // thousands of texts in one group, which the radix passes sort.
  for (const std::string& alphabet : {std::string("ab"), std::string("a\0b\xFF", 4)}) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) {
      std::string text(random() % 20, ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      texts.push_back((i % 3 == 0 ? "Site07.Line3." : "") + text);
    }
    ExpectSortedAsStdSortDoes(texts);
  }
}

}  // namespace
