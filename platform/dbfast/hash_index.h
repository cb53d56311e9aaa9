// A unique hash index over some key columns of a table.
//
// Open addressing over 2^bits slots, split in two arrays (control_group.h):
//   control  one byte a slot: empty, deleted, or a tag of 7 bits of the
//            key's hash; zero-filled is empty, so clearing is one memset
//   refs     the row's reference (its arena place, see table.h), 4 bytes
// Five bytes a slot at a load of up to 7/8, where 8-byte slots (fingerprint
// and reference) at up to 1/2 took 0.66 MB instead of 2 MiB at 100 000
// rows and 10.5 MB instead of 16 MiB at 1 000 000: the index is most of
// what a row retains beyond its packed bytes. A probe starts at the
// group (kGroup control bytes) holding the key's home, the top `bits` bits
// of its hash, and goes on through groups at triangular steps (home, +1,
// +3, +6 groups...), which visit every group of a power-of-two count; in
// each it reads only the references whose tag matches (1 in 128 of the
// others) and stops at the first group with an empty slot. At 7/8 a miss
// reads one group of 16 bytes as a rule, and a hit one reference more.
//
// A slot holds no home and no hash, so growth re-hashes: it walks the arena
// in order (table.h), whose live rows are exactly the indexed ones whenever
// the index grows (before an insert appends, before an update replaces),
// and places each under its key's hash: dbf_key_hash (dbfast_hint.h) read
// from the packed texts for the definition library's key, the same that a
// hinted select hands in and an unhinted one computes; the unpacked row's
// index_hash for the others. Arrays below 2^14 slots grow fourfold, so that
// a small table re-hashes its rows about a third as often (what it wastes
// is at most 60 KiB); larger ones double.
//
// Removing a key (an update that changes it; dbfast.h has no delete) empties
// its slot when its group has an empty slot: such a group has never been
// full since the array was built (empties come back only by rebuilding), so
// no probe has ever passed it and none can need the slot. Otherwise the slot
// becomes deleted, a tombstone that probes pass over; index_add, which an
// update's new key takes, reuses the first deleted or empty slot on its
// probe. `filled` counts slots not empty, deleted included, and reaching
// `room` (7/8) rebuilds the arrays from the arena, at the same size when
// the live keys allow it with an eighth to spare, or else twice or more
// larger: tombstones never push probes past the load of 7/8, and a run of
// key-changing updates rebuilds once per some capacity/10 of them at most.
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
#include "control_group.h"
#include "fast_key.h"
#include "table.h"

namespace dbfast {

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

  uint8_t* control;  // 2^bits bytes
  uint32_t* refs;    // 2^bits, in the same allocation
  uint32_t bits;     // log2 of the slot count, at least log2(kGroup)
  // Derived from bits: a key's home is hash >> home_shift; its first group
  // starts at home & group_mask, and a group's successor wraps at
  // slot_mask.
  uint32_t home_shift;
  size_t slot_mask;
  size_t group_mask;
  // Slots not empty (deleted included), and how many may be before the
  // arrays are rebuilt.
  uint64_t filled;
  uint64_t room;

  Miss miss;
  Selected selected;
};

// The first slot of the group where the probe of `hash` starts.
inline size_t group_of(const HashIndex* index, uint64_t hash) {
  return static_cast<size_t>(hash >> index->home_shift) & index->group_mask;
}

// Follows the probe sequence of `hash` to the row that `matches` (a packed
// row) or to the first empty slot of the group that ends it.
template <class Matches>
inline Probe probe_with(const HashIndex* index, uint64_t hash, const Matches& matches) {
  const uint8_t tag = tag_of(hash);
  const size_t mask = index->slot_mask;
  const uint8_t* control = index->control;
  const uint32_t* refs = index->refs;
  const Table* table = index->table;
  size_t at = group_of(index, hash);
  // The first group's references are fetched with its control bytes (see
  // dbf_select).
  prefetch(refs + at);
  for (size_t step = kGroup;; at = (at + step) & mask, step += kGroup) {
    const Group group = load_group(control + at);
    for (Marks m = group_matches(group, tag); m != 0; m = rest_of(m)) {
      const size_t slot = at + slot_of(m);
      const uint32_t ref = refs[slot];
      const uint8_t* packed = row_at(table, ref);
      // A hit goes on to read the whole row; its next line is fetched while
      // the key is compared.
      prefetch(packed + 64);
      if (matches(packed)) return Probe{hash, static_cast<uint32_t>(slot), ref};
    }
    const Marks empties = group_empties(group);
    if (empties != 0) {
      return Probe{hash, static_cast<uint32_t>(at + slot_of(empties)), kNoRef};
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

// Makes room for one more filled slot, the index then to hold `rows` keys,
// by rebuilding the arrays from the arena when they have none (see above);
// the table's live rows must be exactly the indexed ones. Rebuilding moves
// every key, so it aims `*probe` (when not null), which found its key
// absent, at the empty slot of the new arrays where the key goes. False
// when memory runs out or the slot array cannot grow further; the index and
// the probe are then unchanged.
bool index_reserve(HashIndex* index, uint64_t rows, Probe* probe);

// Whether one more slot may be filled without rebuilding.
inline bool index_has_room(const HashIndex* index) {
  return index->filled < index->room;
}

// Adds the row at `ref` in the empty slot that `probe` ended at. Nothing may
// have been placed or removed since the probe.
void index_place(HashIndex* index, const Probe& probe, uint32_t ref);

// Adds the row at `ref` under `hash`, in the first free slot of its probe,
// deleted or empty; needs room.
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
