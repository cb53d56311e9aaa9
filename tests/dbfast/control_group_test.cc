// The index's group searches (control_group.h) against a byte-by-byte
// reading of the same control bytes: the SWAR words, which the x86 builds
// never probe with, and the groups this build probes with. A search that
// flags a slot it was not asked for would lead a probe to the reference of
// an empty slot, or stop it at a deleted one.

#include "control_group.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

namespace {

using dbfast::kDeleted;
using dbfast::kEmpty;

// The slots of `bytes` that `wanted` takes, as bit i for slot i.
template <class Wanted>
uint32_t reference(const uint8_t* bytes, uint32_t count, const Wanted& wanted) {
  uint32_t flags = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (wanted(bytes[i])) flags |= 1u << i;
  }
  return flags;
}

// Flags of a search in one bit a slot, from marks of `spacing` bits a slot.
template <class Marks>
uint32_t slots_in(Marks marks, uint32_t spacing) {
  uint32_t flags = 0;
  for (; marks != 0; marks &= marks - 1) {
    flags |= 1u << (dbfast::lowest_bit64(static_cast<uint64_t>(marks)) / spacing);
  }
  return flags;
}

// Control bytes that put the tag next to its near misses: empties beside
// deleted slots (the borrow of a zero byte reaches a 0x01 after it), tags
// one bit from the one searched for.
std::vector<uint8_t> random_bytes(std::mt19937_64& random, uint8_t tag, size_t n) {
  const uint8_t kinds[] = {kEmpty,
                           kDeleted,
                           tag,
                           static_cast<uint8_t>(tag ^ 1),
                           static_cast<uint8_t>(tag ^ 0x40),
                           0x80,
                           0xFF};
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = kinds[random() % (sizeof kinds)];
  return bytes;
}

TEST(ControlGroup, SearchesFlagExactlyTheSlotsAskedFor) {
  std::mt19937_64 random(20270102);
  for (int round = 0; round < 20000; ++round) {
    const uint8_t tag = dbfast::tag_of(random());
    ASSERT_GE(tag, 0x80);
    const std::vector<uint8_t> bytes = random_bytes(random, tag, 16);
    auto is_tag = [tag](uint8_t b) { return b == tag; };
    auto is_empty = [](uint8_t b) { return b == kEmpty; };
    auto is_free = [](uint8_t b) { return b == kEmpty || b == kDeleted; };

    const uint64_t word = dbfast::load_word(bytes.data());
    EXPECT_EQ(slots_in(dbfast::word_matches(word, tag), 8),
              reference(bytes.data(), 8, is_tag));
    EXPECT_EQ(slots_in(dbfast::word_empties(word), 8),
              reference(bytes.data(), 8, is_empty));
    EXPECT_EQ(slots_in(dbfast::word_free(word), 8), reference(bytes.data(), 8, is_free));

    const dbfast::Group group = dbfast::load_group(bytes.data());
    const uint32_t spacing = dbfast::kGroup == 16 ? 1 : 8;  // Marks bits a slot
    const uint32_t count = dbfast::kGroup;
    EXPECT_EQ(slots_in(dbfast::group_matches(group, tag), spacing),
              reference(bytes.data(), count, is_tag));
    EXPECT_EQ(slots_in(dbfast::group_empties(group), spacing),
              reference(bytes.data(), count, is_empty));
    EXPECT_EQ(slots_in(dbfast::group_free(group), spacing),
              reference(bytes.data(), count, is_free));
    const dbfast::Marks any = dbfast::group_empties(group);
    if (any != 0) {
      EXPECT_EQ(bytes[dbfast::slot_of(any)], kEmpty);
    }
  }
}

}  // namespace
