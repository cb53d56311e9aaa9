// A unique hash index over some key columns of a table.
//
// Flat open addressing with linear probing over 2^bits slots of 8 bytes:
//   fingerprint  the top 32 bits of the key's 64-bit hash
//   ref          the row's reference (its arena place, see table.h); 0 marks
//                an empty slot, so a fresh zero-filled slot array is empty and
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
// A chunked index (fast_key.h: text key columns of whole 16-byte chunks)
// hashes, compares and remembers its key in chunks instead; what follows
// holds for the others. The hash takes the key columns in position order,
// an integer as one word and a text as 8-byte words up to its terminator:
// whole words while no terminator is in sight, then one last word holding
// the rest of the text with every byte from the terminator on cleared
// (zero when the text ends on a word boundary). Each word is folded in by h = (h ^ word)
// * K, h ^= h >> 32, and the result gets a final avalanche. A text holds no zero byte, so
// in a given column the words of two texts are the same sequence only when the texts are
// the same: a collision needs the mixing itself to collide. Finding the terminator and
// hashing are one pass, and no length has to be counted.
//
// The key being looked up is compared with a stored row in its packed form;
// a stored text's place is the sum of the lengths before it in the row's
// header.
//
// A lookup answers with a Probe: the key's hash and the slot where the probe
// ended, the key's own or the empty one where the key would go. The caller
// hands it on to the change it makes next, so that placing a key, or moving
// a row that keeps its key, needs no second probe.
//
// A client inserts a key, as a rule, right after a select of it found
// nothing. So the index keeps its last failed select as a Miss: the key's
// words as the hash read them, the probe, and the table stamp it holds for.
// An insert whose key has the same words (the same key, by the argument
// above) while the stamp has not moved takes the probe from there, instead of
// hashing and probing twice more. Every change to the table moves the stamp,
// so a miss never outlives the slot array it was taken in.

#ifndef DBFAST_HASH_INDEX_H_
#define DBFAST_HASH_INDEX_H_

#include <stddef.h>
#include <stdint.h>

#include "bytes.h"
#include "fast_key.h"
#include "table.h"

namespace dbfast {

struct Slot {
  uint32_t fingerprint;
  uint32_t ref;
};

// What a probe for a key found.
struct Probe {
  uint64_t hash;  // of the key
  uint32_t slot;  // the key's slot, or the empty slot that ended the probe
  uint32_t ref;   // the row holding the key, or kNoRef
};

// A select that found nothing, kept for an insert of the same key.
struct Miss {
  bool held;       // false when there is none
  uint64_t stamp;  // the table's stamp when it was taken
  Probe probe;
  // The key's words as the hash read them; room for the most the key
  // columns can give. Used only by an index that is not chunked.
  uint64_t* words;
  uint32_t word_count;
  // The key as the select prepared it, in a chunked index. Every select
  // prepares its key here, but one that took a hint (dbfast_hint.h).
  FastKey key;
  // Whether the select took a hint: then of the key only the lengths in
  // key.length are set (the hash is the probe's).
  bool hinted;
};

// A successful select, which the update right after it may pair with.
struct Selected {
  const void* buffer;  // the caller's row it filled; null when there is none
  uint32_t ref;        // the row it found
  uint64_t stamp;      // the table's stamp at the time
};

struct HashIndex {
  Table* table;
  HashIndex* next;  // in the table's list of indexes
  Column* keys;     // the key columns, in list order
  int32_t key_count;
  // Whether the key is one that fast_key.h takes, and its columns for it;
  // whether it is the name and variant of a table of kCommonShape.
  bool chunked;
  bool common_key;
  FastColumn fast_keys[kMaxFastKeys];

  Slot* slots;
  uint32_t bits;  // log2 of the slot count
  // Derived from bits: a fingerprint's home is fingerprint >> home_shift;
  // the slot after `at` is (at + 1) & slot_mask.
  uint32_t home_shift;
  size_t slot_mask;

  Miss miss;
  Selected selected;
};

inline uint32_t fingerprint_of(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}

inline size_t home_of(const HashIndex* index, uint32_t fingerprint) {
  return fingerprint >> index->home_shift;
}

inline size_t mask_of(const HashIndex* index) {
  return index->slot_mask;
}

// Follows the probe sequence of `hash` to the row that `matches` (a packed
// row) or to an empty slot.
template <class Matches>
inline Probe probe_with(const HashIndex* index, uint64_t hash, const Matches& matches) {
  const uint32_t fingerprint = fingerprint_of(hash);
  const size_t mask = mask_of(index);
  const Slot* slots = index->slots;
  const Table* table = index->table;
  for (size_t at = home_of(index, fingerprint);; at = (at + 1) & mask) {
    const Slot slot = slots[at];
    if (slot.ref == 0) return Probe{hash, static_cast<uint32_t>(at), kNoRef};
    if (slot.fingerprint == fingerprint) {
      const uint8_t* packed = row_at(table, slot.ref);
      // A hit goes on to read the whole row; its next line is fetched while
      // the key is compared.
      prefetch(packed + 64);
      if (matches(packed)) return Probe{hash, static_cast<uint32_t>(at), slot.ref};
    }
  }
}

inline IndexKeys keys_of(const HashIndex* index) {
  return IndexKeys{index->fast_keys, static_cast<uint32_t>(index->key_count)};
}

// Follows the probe sequence of a key prepared in a chunked index.
template <class Keys>
inline Probe probe_fast(const HashIndex* index, const Keys& keys, const FastKey& key) {
  const uint32_t texts_offset = index->table->texts_offset;
  return probe_with(index, key.hash, [&keys, &key, texts_offset](const uint8_t* packed) {
    return fast_matches(keys, key, texts_offset, packed);
  });
}

// index_select of a chunked index, inline: over its own columns, or over
// CommonKeys when it is the index that common_key says.
template <class Keys>
inline uint32_t index_select_chunked(HashIndex* index, const Keys& keys,
                                     const uint8_t* row) {
  Miss& miss = index->miss;
  fast_prepare(keys, row, &miss.key);
  const Probe probe = probe_fast(index, keys, miss.key);
  miss.held = probe.ref == kNoRef;
  miss.hinted = false;
  if (miss.held) {
    miss.stamp = index->table->stamp;
    miss.probe = probe;
  }
  return probe.ref;
}

// Creates an index over `table` holding every stored row, and links it into
// the table's list. Null for a bad key list, a duplicate key among the rows,
// or when memory runs out.
HashIndex* index_create(Table* table, const int32_t* keys);

// Unlinks the index from its table and frees it.
void index_drop(HashIndex* index);

// Frees the index without unlinking it, for a table being destroyed.
void index_free(HashIndex* index);

// The hash of the key columns of `row`, a row in the caller's layout.
uint64_t index_hash(const HashIndex* index, const uint8_t* row);

// Looks up the key of `row`, a row in the caller's layout.
Probe index_find(const HashIndex* index, const uint8_t* row);

// The reference of the stored row with the key of `row`, or kNoRef, for a
// select: a miss becomes the index's Miss, a hit forgets the Miss there was.
uint32_t index_select(HashIndex* index, const uint8_t* row);

// Whether `row` has the key of the index's Miss and the table's stamp is
// still `stamp`: the key is then absent, and the Miss's probe says so.
bool index_missed(const HashIndex* index, const uint8_t* row, uint64_t stamp);

// Makes room for `rows` keys within the load factor. Growing moves every
// key, so it aims `*probe`, which found its key absent, at the empty slot of
// the new array where the key goes. False when memory runs out or the slot
// array cannot grow further; the index and the probe are then unchanged.
bool index_reserve(HashIndex* index, uint64_t rows, Probe* probe);

// Whether `rows` keys fit within the load factor without growing.
inline bool index_has_room(const HashIndex* index, uint64_t rows) {
  return rows * 2 <= (static_cast<uint64_t>(1) << index->bits);
}

// Adds the row at `ref` in the empty slot that `probe` ended at. Nothing may
// have been placed or removed since the probe.
void index_place(HashIndex* index, const Probe& probe, uint32_t ref);

// Adds the row at `ref` under `hash`, probing for the slot; needs room.
void index_add(HashIndex* index, uint64_t hash, uint32_t ref);

// Removes the row at `ref`, stored under `hash`.
void index_remove(HashIndex* index, uint64_t hash, uint32_t ref);

// The row that `probe` found moved to `new_ref`. Nothing may have been placed
// or removed since the probe.
void index_rename(HashIndex* index, const Probe& probe, uint32_t new_ref);

// The table was compacted: translates every reference into the old arena
// `old` (still readable) into the row's new reference.
void index_translate(HashIndex* index, const uint8_t* old);

void index_clear(HashIndex* index);

}  // namespace dbfast

#endif  // DBFAST_HASH_INDEX_H_
