// The control bytes of a hash index (hash_index.h), read a group at a time.
//
// One byte a slot: kEmpty (0, so a zero-filled array is empty and clearing
// is one memset), kDeleted (1, a slot whose key went while its group was
// full) or a full slot's tag, 0x80 and 7 bits of its key's hash. A group is
// kGroup bytes on a kGroup boundary: 16 read as one SSE2 register where the
// build has SSE2, else 8 read as one word and searched bytewise in it
// (SWAR, word_* below). A search gives Marks, one flag per slot of the group; slot_of
// names the lowest flagged slot and rest_of drops it. Both searches are
// exact: a flagged slot is always one asked for, so a match never leads to
// the reference of an empty slot.

#ifndef DBFAST_CONTROL_GROUP_H_
#define DBFAST_CONTROL_GROUP_H_

#include <stddef.h>
#include <stdint.h>

#include "bytes.h"

namespace dbfast {

constexpr uint8_t kEmpty = 0;
constexpr uint8_t kDeleted = 1;

// A full slot's control byte: bits 32-38 of the hash, the low end of the
// half that gives the home (hash_index.h), so tag and home are independent
// up to 2^25 slots.
inline uint8_t tag_of(uint64_t hash) {
  return static_cast<uint8_t>((hash >> 32) | 0x80);
}

// The bytewise searches of a word of 8 control bytes (slot i in byte i, as
// load_word reads it), the groups of a build without SSE2; the high bit of
// byte i flags slot i. Defined in every build, so that tests check them.

// The high bit of every zero byte, and of no other: a byte's low 7 bits
// plus 0x7F carry into its high bit unless they are all zero, and nothing
// carries out of a byte (the usual borrow trick flags a 0x01 after a zero).
inline uint64_t word_zero_bytes(uint64_t word) {
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
  return ~(((word & kLow) + kLow) | word) & ~kLow;
}

inline uint64_t word_matches(uint64_t word, uint8_t tag) {
  return word_zero_bytes(word ^ (0x0101010101010101ull * tag));
}

inline uint64_t word_empties(uint64_t word) {
  return word_zero_bytes(word);
}

// Empty or deleted: the bytes whose high bit is clear.
inline uint64_t word_free(uint64_t word) {
  return ~word & 0x8080808080808080ull;
}

#if DBFAST_HAVE_SSE2

constexpr uint32_t kGroup = 16;
using Marks = uint32_t;  // bit i: slot i

struct Group {
  __m128i bytes;
};

inline Group load_group(const uint8_t* control) {
  return Group{_mm_loadu_si128(reinterpret_cast<const __m128i*>(control))};
}

inline Marks group_matches(Group group, uint8_t tag) {
  return static_cast<Marks>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(group.bytes, _mm_set1_epi8(static_cast<char>(tag)))));
}

inline Marks group_empties(Group group) {
  return static_cast<Marks>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(group.bytes, _mm_setzero_si128())));
}

// Empty or deleted: the slots whose high bit is clear.
inline Marks group_free(Group group) {
  return static_cast<Marks>(_mm_movemask_epi8(group.bytes)) ^ 0xFFFFu;
}

inline uint32_t slot_of(Marks marks) {
  return lowest_bit64(marks);
}

#else

constexpr uint32_t kGroup = 8;
using Marks = uint64_t;  // bit 8i + 7: slot i

struct Group {
  uint64_t bytes;
};

inline Group load_group(const uint8_t* control) {
  return Group{load_word(control)};
}

inline Marks group_matches(Group group, uint8_t tag) {
  return word_matches(group.bytes, tag);
}

inline Marks group_empties(Group group) {
  return word_empties(group.bytes);
}

inline Marks group_free(Group group) {
  return word_free(group.bytes);
}

inline uint32_t slot_of(Marks marks) {
  return lowest_bit64(marks) >> 3;
}

#endif

inline Marks rest_of(Marks marks) {
  return marks & (marks - 1);
}

}  // namespace dbfast

#endif  // DBFAST_CONTROL_GROUP_H_
