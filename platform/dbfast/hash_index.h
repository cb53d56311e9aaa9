// A unique hash index over some key columns of a table.
//
// Flat open addressing with linear probing over 2^bits slots of 8 bytes:
//   fingerprint  the top 32 bits of the key's 64-bit hash
//   ref          the row's reference (its arena place, see table.h); 0 marks
//                an empty slot, so a freshly calloc'd slot array is empty and
//                clearing is one memset. A hit reads the slot and then the
//                row, nothing in between.
// A key's home slot is the top `bits` bits of its fingerprint. Growth can
// therefore rebuild the slot array from the slots alone, without reading or
// rehashing a row. A probe reads a row only when a slot's fingerprint
// matches; the remaining 32 - bits fingerprint bits (at least 11 for a
// million rows) make a wasted row read rare.
//
// The load factor stays at most 1/2 (a miss then probes about two slots, one
// cache line as a rule); the slot array doubles before an insert
// would pass it. An update that changes a key deletes the old slot by
// backward shift (no tombstones, so probe lengths never degrade) and places
// the new one.
//
// The hash takes the key columns in position order, an integer as one word
// and a text as 8-byte words up to its terminator: whole words while no
// terminator is in sight, then one last word holding the rest of the text
// with every byte from the terminator on cleared (zero when the text ends on
// a word boundary). Each word is folded in by h = (h ^ word) * K, h ^= h >> 32,
// and the result gets a final avalanche. A text holds no zero byte, so in a
// given column the words of two texts are the same sequence only when the
// texts are the same: a collision needs the mixing itself to collide. Finding
// the terminator and hashing are one pass, and no length has to be counted.
//
// The key being looked up is compared with a stored row in its packed form;
// a stored text's place is the sum of the lengths before it in the row's
// header.
//
// A client inserts a key, as a rule, right after a select of it found
// nothing. So the index keeps what its last failed select learnt: the key's
// words as the hash read them, the hash, and the empty slot that ended the
// probe. An insert whose key has the same words (the same key, by the
// argument above) while the table has not changed since takes the hash and
// the slot from there, instead of hashing and probing twice more.

#ifndef DBFAST_HASH_INDEX_H_
#define DBFAST_HASH_INDEX_H_

#include <stddef.h>
#include <stdint.h>

#include "table.h"

namespace dbfast {

constexpr size_t kNoSlot = ~static_cast<size_t>(0);

struct Slot {
  uint32_t fingerprint;
  uint32_t ref;
};

struct HashIndex {
  Table* table;
  HashIndex* next;  // in the table's list of indexes
  Column* keys;     // the key columns, in list order
  int32_t key_count;
  int32_t options[2];  // the caller's index options, kept as given

  Slot* slots;
  uint32_t bits;  // log2 of the slot count

  // The words of the key the last index_find read, as many as key_word_count
  // of room for key_word_max.
  uint64_t* key_words;
  uint32_t key_word_count;
  uint32_t key_word_max;
  // Where the new key goes: the empty slot that ended the last probe that
  // found nothing, while nothing has been placed or removed since, or kNoSlot.
  size_t place_at;
  // The last failed select's key (in key_words), hash and end slot, and the
  // table stamp they hold for; `missed` is false when there is none.
  bool missed;
  uint64_t missed_hash;
  size_t missed_at;
  uint64_t missed_stamp;

  // Scratch of a multi-index insert or update: this index's hash of the new
  // key, and for an update whose key changes, the hash of the old one.
  uint64_t new_hash;
  uint64_t old_hash;
  bool key_moves;

  // The last successful select through this index: which buffer it filled,
  // with which row, at which table stamp. Null when there is none.
  const void* paired_buffer;
  uint32_t paired_row;
  uint64_t paired_stamp;
};

// Creates an index over `table` holding every stored row, and links it into
// the table's list. Null for a bad key list, a duplicate key among the rows,
// or when memory runs out.
HashIndex* index_create(Table* table, const int32_t* options, const int32_t* keys);

// Unlinks the index from its table and frees it.
void index_drop(HashIndex* index);

// Frees the index without unlinking it, for a table being destroyed.
void index_free(HashIndex* index);

// The hash of the key columns of `row`, a row in the caller's layout.
uint64_t index_hash(const HashIndex* index, const uint8_t* row);

// The reference of the stored row whose key equals that of `row`, or kNoRef.
// Leaves the key's hash in `new_hash`, and its words in key_words. A select
// passes `remember`: when nothing is found, the key, hash and end slot are
// then kept for an insert of the same key.
uint32_t index_find(HashIndex* index, const uint8_t* row, bool remember = false);

// Whether `row` has the key of the remembered miss and the table has not
// changed since (`stamp` is the table's stamp before the insert's); then the
// key is known to be absent, and `new_hash` and the place are set as
// index_find would have set them.
bool index_take_miss(HashIndex* index, const uint8_t* row, uint64_t stamp);

// Makes room for `rows` keys within the load factor. False when memory runs
// out or the slot array cannot grow further; the index is then unchanged.
bool index_reserve(HashIndex* index, uint64_t rows);

// Adds the row at `ref` under `hash`; needs room for it.
void index_place(HashIndex* index, uint64_t hash, uint32_t ref);

// Removes the row at `ref`, stored under `hash`.
void index_remove(HashIndex* index, uint64_t hash, uint32_t ref);

// The row stored under `hash` moved from `old_ref` to `new_ref`.
void index_rename(HashIndex* index, uint64_t hash, uint32_t old_ref, uint32_t new_ref);

// The table was compacted: translates every reference into the old arena
// `old` (still readable) into the row's new reference.
void index_translate(HashIndex* index, const uint8_t* old);

void index_clear(HashIndex* index);

}  // namespace dbfast

#endif  // DBFAST_HASH_INDEX_H_
