#include "hash_index.h"

#include <stdlib.h>
#include <string.h>

#include "bytes.h"
#include "dbfast_hint.h"
#include "packed_ints.h"
#include "region.h"

namespace dbfast {
namespace {

constexpr uint64_t kSeed = 0x243F6A8885A308D3ull;
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kFinalMultiplier = 0xBF58476D1CE4E5B9ull;
constexpr uint32_t kMinBits = 4;
constexpr uint32_t kMaxBits = 32;
static_assert((1u << kMinBits) >= kGroup, "a group fits in the smallest array");
// The largest share of slots filled.
constexpr uint64_t kLoadNumerator = 7;
constexpr uint64_t kLoadDenominator = 8;
// Arrays of fewer than 2^kQuadrupleBelow slots (80 KiB) grow fourfold.
constexpr uint32_t kQuadrupleBelow = 14;
// The bytes of a slot: a control byte and a reference.
constexpr size_t kSlotBytes = 1 + sizeof(uint32_t);

inline uint64_t mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> 32);
}

// Hands `sink` the words of the key of `row`, in the order the hash takes
// them: per text, its words up to the terminator, the word holding the
// terminator with it and the bytes after it cleared. Stops, returning false,
// when `sink` does.
template <class Sink>
inline bool key_words_of(const HashIndex* index, const uint8_t* row, Sink& sink) {
  const Column* keys = index->keys;
  const int32_t key_count = index->key_count;
  for (int32_t k = 0; k < key_count; ++k) {
    const Column& column = keys[k];
    const uint8_t* text = row + column.offset;
    if (column.kind == DBF_KIND_INT) {
      uint32_t value;
      memcpy(&value, text, 4);
      if (!sink(value)) return false;
      continue;
    }
    const uint32_t size = column.size;
    uint32_t i = 0;
    bool ended = false;
    for (; size - i >= 8; i += 8) {
      const uint64_t word = load_word(text + i);
      const uint64_t marks = zero_byte_marks(word);
      if (marks != 0) {
        if (!sink(word & (((marks & (0 - marks)) >> 7) - 1))) return false;
        ended = true;
        break;
      }
      if (!sink(word)) return false;
    }
    if (ended) continue;
    uint64_t tail = 0;
    for (uint32_t j = i; j < size && text[j] != 0; ++j) {
      tail |= static_cast<uint64_t>(text[j]) << (8 * (j - i));
    }
    if (!sink(tail)) return false;
  }
  return true;
}

struct HashSink {
  uint64_t h;
  bool operator()(uint64_t word) {
    h = mix(h, word);
    return true;
  }
};

// Hashes and keeps the words.
struct RecordingSink {
  uint64_t h;
  uint64_t* words;
  uint32_t count;
  bool operator()(uint64_t word) {
    h = mix(h, word);
    words[count++] = word;
    return true;
  }
};

struct MatchingSink {
  const uint64_t* words;
  uint32_t count;
  uint32_t at;
  bool operator()(uint64_t word) {
    if (at == count || words[at] != word) return false;
    ++at;
    return true;
  }
};

inline uint64_t finish_hash(uint64_t h) {
  h ^= h >> 29;
  h *= kFinalMultiplier;
  return h ^ (h >> 32);
}

// The smallest slot count, as log2, that holds `rows` keys within the load
// factor, or kMaxBits + 1 when none does.
uint32_t bits_for(uint64_t rows) {
  uint32_t bits = kMinBits;
  while (bits <= kMaxBits &&
         rows * kLoadDenominator > (static_cast<uint64_t>(1) << bits) * kLoadNumerator) {
    ++bits;
  }
  return bits;
}

void set_bits(HashIndex* index, uint32_t bits) {
  const uint64_t count = static_cast<uint64_t>(1) << bits;
  index->bits = bits;
  index->home_shift = 64 - bits;
  index->slot_mask = static_cast<size_t>(count - 1);
  index->group_mask = index->slot_mask & ~static_cast<size_t>(kGroup - 1);
  index->room = count * kLoadNumerator / kLoadDenominator;
}

inline size_t slot_bytes(uint32_t bits) {
  return (static_cast<size_t>(1) << bits) * kSlotBytes;
}

// The control bytes, zero-filled, then the references; null when memory
// runs out or no array of 2^bits slots can be had.
uint8_t* allocate_slots(uint32_t bits) {
  if (bits > kMaxBits) return nullptr;
  const uint64_t count = static_cast<uint64_t>(1) << bits;
  if (count > SIZE_MAX / kSlotBytes) return nullptr;
  return static_cast<uint8_t*>(
      region_allocate_zeroed(static_cast<size_t>(count) * kSlotBytes));
}

void set_slots(HashIndex* index, uint8_t* slots) {
  index->control = slots;
  index->refs =
      slots ? reinterpret_cast<uint32_t*>(slots + (static_cast<size_t>(1) << index->bits))
            : nullptr;
}

// Whether the packed row holds the key of `row`. The stored text has no zero
// byte, so it equals the row's text when its bytes match and the row's text
// ends right after them.
bool key_matches(const HashIndex* index, const uint8_t* row, const uint8_t* packed) {
  const Column* texts = index->table->texts;
  const uint8_t* text = packed + index->table->texts_offset;
  const uint8_t* lengths = packed + kRowNumberBytes;
  uint32_t rank = 0;  // of the text `text` points at
  for (int32_t k = 0; k < index->key_count; ++k) {
    const Column& key = index->keys[k];
    const uint8_t* wanted = row + key.offset;
    if (key.kind == DBF_KIND_INT) {
      const uint8_t* at = packed_ints(index->table, packed);
      for (uint32_t i = 0; i < key.rank; ++i) at = skip_int(at);
      uint8_t value[4];
      take_int(value, at);
      if (memcmp(value, wanted, 4) != 0) return false;
      continue;
    }
    if (index->table->narrow) {
      for (; rank < key.rank; ++rank) text += lengths[rank];
    } else {
      for (; rank < key.rank; ++rank) text += packed_length(texts[rank], packed);
    }
    const uint32_t n = packed_length(key, packed);
    if (!equal_bytes(text, wanted, n) || (n < key.size && wanted[n] != 0)) return false;
  }
  return true;
}

// The first slot on the probe of `hash` that `wanted` flags in its group.
template <class Wanted>
size_t first_slot(const HashIndex* index, uint64_t hash, const Wanted& wanted) {
  const size_t mask = index->slot_mask;
  size_t at = group_of(index, hash);
  for (size_t step = kGroup;; at = (at + step) & mask, step += kGroup) {
    const Marks marks = wanted(load_group(index->control + at));
    if (marks != 0) return at + slot_of(marks);
  }
}

size_t free_slot(const HashIndex* index, uint64_t hash) {
  return first_slot(index, hash, [](Group group) { return group_empties(group); });
}

// The hash a stored row's key was placed under.
uint64_t stored_hash(const HashIndex* index, const uint8_t* packed) {
  if (index->common_key) {
    const uint8_t* header = packed + kRowNumberBytes;
    const uint8_t* texts = packed + index->table->texts_offset;
    const uint32_t variant = CommonKeys::kVariant;
    return dbf_key_hash(texts, header[CommonKeys::rank(0)],
                        texts + fast_key_detail::length_before(header, variant),
                        header[variant]);
  }
  table_unpack(index->table, packed, index->table->scratch);
  return index_hash(index, index->table->scratch);
}

// Replaces the arrays by fresh ones of 2^bits slots holding every row of
// the arena. False, changing nothing, when memory runs out.
bool rebuild(HashIndex* index, uint32_t bits) {
  uint8_t* slots = allocate_slots(bits);
  if (!slots) return false;
  uint8_t* old = index->control;
  const uint32_t old_bits = index->bits;
  set_bits(index, bits);
  set_slots(index, slots);
  // The rows come in arena order but land anywhere in the arrays: each
  // key's group is fetched kAhead rows before the key is placed.
  constexpr uint32_t kAhead = 8;
  uint64_t hashes[kAhead];
  uint32_t refs[kAhead];
  uint64_t filled = 0;
  auto place = [index](uint64_t hash, uint32_t ref) {
    const size_t slot = free_slot(index, hash);
    index->control[slot] = tag_of(hash);
    index->refs[slot] = ref;
  };
  table_walk(index->table, index->table->arena, [&](uint32_t ref, const uint8_t* packed) {
    const uint64_t hash = stored_hash(index, packed);
    const size_t at = group_of(index, hash);
    prefetch(index->control + at);
    prefetch(index->refs + at);
    const uint32_t i = static_cast<uint32_t>(filled % kAhead);
    if (filled >= kAhead) place(hashes[i], refs[i]);
    hashes[i] = hash;
    refs[i] = ref;
    ++filled;
  });
  for (uint64_t k = filled > kAhead ? filled - kAhead : 0; k < filled; ++k) {
    place(hashes[k % kAhead], refs[k % kAhead]);
  }
  index->filled = filled;
  region_free(old, slot_bytes(old_bits));
  return true;
}

inline Probe probe_for(const HashIndex* index, const uint8_t* row, uint64_t hash) {
  return probe_with(index, hash, [index, row](const uint8_t* packed) {
    return key_matches(index, row, packed);
  });
}

// Whether fast_key.h takes the key of `index` (its columns sorted and set).
bool takes_fast_key(const HashIndex* index) {
  const Table* table = index->table;
  if (!table->narrow || table->text_count > kMaxFastTexts ||
      index->key_count > static_cast<int32_t>(kMaxFastKeys)) {
    return false;
  }
  for (int32_t k = 0; k < index->key_count; ++k) {
    const Column& column = index->keys[k];
    if (column.kind != DBF_KIND_TEXT || column.chunks == 0) return false;
  }
  return true;
}

bool reserve_probes(Table* table, uint32_t count) {
  if (count <= table->probe_room) return true;
  void* probes = realloc(table->probes, static_cast<size_t>(count) * sizeof(Probe));
  if (!probes) return false;
  table->probes = static_cast<Probe*>(probes);
  table->probe_room = count;
  return true;
}

}  // namespace

HashIndex* index_create(Table* table, const int32_t* keys) {
  if (!table || !keys) return nullptr;
  int32_t count = 0;
  for (; keys[count] != -1; ++count) {
    // More keys than columns must repeat one; stop reading there.
    if (keys[count] < 0 || keys[count] >= table->column_count ||
        count == table->column_count) {
      return nullptr;
    }
  }
  if (count == 0) return nullptr;

  HashIndex* index = static_cast<HashIndex*>(calloc(1, sizeof(HashIndex)));
  if (!index) return nullptr;
  index->table = table;
  index->keys = static_cast<Column*>(calloc(static_cast<size_t>(count), sizeof(Column)));
  set_bits(index, bits_for(table->row_count));
  set_slots(index, allocate_slots(index->bits));
  // An integer is one word, a text at most size / 8 whole words and the one
  // holding its terminator.
  uint64_t words = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Column& column = table->columns[keys[i]];
    words += column.kind == DBF_KIND_INT ? 1 : column.size / 8 + 1;
  }
  if (words <= 0xFFFFFFFFu && words <= SIZE_MAX / sizeof(uint64_t)) {
    index->miss.words =
        static_cast<uint64_t*>(malloc(static_cast<size_t>(words) * sizeof(uint64_t)));
  }
  if (!index->keys || !index->control || !index->miss.words) {
    index_free(index);
    return nullptr;
  }
  // Sorted, so that comparing a key passes over a packed row's texts once.
  for (int32_t i = 0; i < count; ++i) {
    int32_t j = i;
    for (; j > 0 && index->keys[j - 1].offset > table->columns[keys[i]].offset; --j) {
      index->keys[j] = index->keys[j - 1];
    }
    index->keys[j] = table->columns[keys[i]];
  }
  for (int32_t i = 1; i < count; ++i) {
    if (index->keys[i].offset == index->keys[i - 1].offset) {
      index_free(index);
      return nullptr;
    }
  }
  index->key_count = count;
  index->chunked = takes_fast_key(index);
  if (index->chunked) {
    for (int32_t k = 0; k < count; ++k) {
      const Column& column = index->keys[k];
      index->fast_keys[k] = FastColumn{column.offset, column.chunks, column.rank};
    }
    const CommonKeys common;
    index->common_key = table->common && count == static_cast<int32_t>(common.count());
    for (int32_t k = 0; index->common_key && k < count; ++k) {
      index->common_key = index->fast_keys[k].offset == common.offset(k);
    }
  }
  // The C calls keep one probe per index of the table while they work.
  uint32_t indexes = 1;
  for (const HashIndex* other = table->indexes; other; other = other->next) ++indexes;
  if (!reserve_probes(table, indexes)) {
    index_free(index);
    return nullptr;
  }

  bool duplicate = false;
  table_walk(table, table->arena, [&](uint32_t ref, const uint8_t* packed) {
    if (duplicate) return;
    table_unpack(table, packed, table->scratch);
    const Probe probe = index_find(index, table->scratch);
    if (probe.ref != kNoRef) {
      duplicate = true;
      return;
    }
    index_place(index, probe, ref);
  });
  if (duplicate) {
    index_free(index);
    return nullptr;
  }
  index->next = table->indexes;
  table->indexes = index;
  return index;
}

void index_drop(HashIndex* index) {
  HashIndex** link = &index->table->indexes;
  while (*link != index) link = &(*link)->next;
  *link = index->next;
  index_free(index);
}

void index_free(HashIndex* index) {
  free(index->keys);
  region_free(index->control, index->control ? slot_bytes(index->bits) : 0);
  free(index->miss.words);
  free(index);
}

uint64_t index_hash(const HashIndex* index, const uint8_t* row) {
  if (index->common_key) {
    FastKey key;
    return fast_prepare(CommonKeys(), row, &key);
  }
  if (index->chunked) {
    FastKey key;
    return fast_prepare(keys_of(index), row, &key);
  }
  HashSink sink = {kSeed};
  key_words_of(index, row, sink);
  return finish_hash(sink.h);
}

Probe index_find(const HashIndex* index, const uint8_t* row) {
  if (index->common_key) {
    FastKey key;
    fast_prepare(CommonKeys(), row, &key);
    return probe_fast(index, CommonKeys(), key);
  }
  if (index->chunked) {
    FastKey key;
    fast_prepare(keys_of(index), row, &key);
    return probe_fast(index, keys_of(index), key);
  }
  return probe_for(index, row, index_hash(index, row));
}

uint32_t index_select(HashIndex* index, const uint8_t* row) {
  Miss& miss = index->miss;
  if (index->common_key) return index_select_chunked(index, CommonKeys(), row);
  if (index->chunked) return index_select_chunked(index, keys_of(index), row);
  RecordingSink sink = {kSeed, miss.words, 0};
  key_words_of(index, row, sink);
  const Probe probe = probe_for(index, row, finish_hash(sink.h));
  if (probe.ref != kNoRef) {
    miss.held = false;
    return probe.ref;
  }
  miss.held = true;
  miss.stamp = index->table->stamp;
  miss.probe = probe;
  miss.word_count = sink.count;
  return kNoRef;
}

bool index_missed(const HashIndex* index, const uint8_t* row, uint64_t stamp) {
  const Miss& miss = index->miss;
  if (!miss.held || miss.stamp != stamp || miss.hinted) return false;
  if (index->chunked) {
    return fast_same_key(keys_of(index), miss.key, row);
  }
  MatchingSink sink = {miss.words, miss.word_count, 0};
  return key_words_of(index, row, sink) && sink.at == sink.count;
}

bool index_reserve(HashIndex* index, uint64_t rows, Probe* probe) {
  if (index_has_room(index)) return true;
  // An eighth to spare, so that a rebuild at the same size leaves room for
  // a run of changes before the next (see the header).
  uint32_t bits = bits_for(rows + rows / 8);
  // Small arrays grow fourfold: each growth re-hashes every row, and a
  // table of a few thousand rows would otherwise pay about once more per
  // row; the most this wastes is 3/4 of 2^kQuadrupleBelow slots.
  if (bits > index->bits && bits < kQuadrupleBelow) bits = index->bits + 2;
  if (!rebuild(index, bits)) return false;
  if (probe) probe->slot = static_cast<uint32_t>(free_slot(index, probe->hash));
  return true;
}

void index_place(HashIndex* index, const Probe& probe, uint32_t ref) {
  index->control[probe.slot] = tag_of(probe.hash);
  index->refs[probe.slot] = ref;
  ++index->filled;
}

void index_add(HashIndex* index, uint64_t hash, uint32_t ref) {
  const size_t slot =
      first_slot(index, hash, [](Group group) { return group_free(group); });
  if (index->control[slot] == kEmpty) ++index->filled;
  index->control[slot] = tag_of(hash);
  index->refs[slot] = ref;
}

void index_remove(HashIndex* index, uint64_t hash, uint32_t ref) {
  const uint8_t tag = tag_of(hash);
  const size_t mask = index->slot_mask;
  size_t at = group_of(index, hash);
  for (size_t step = kGroup;; at = (at + step) & mask, step += kGroup) {
    const Group group = load_group(index->control + at);
    for (Marks m = group_matches(group, tag); m != 0; m = rest_of(m)) {
      const size_t slot = at + slot_of(m);
      if (index->refs[slot] != ref) continue;
      if (group_empties(group) != 0) {
        index->control[slot] = kEmpty;
        --index->filled;
      } else {
        index->control[slot] = kDeleted;
      }
      return;
    }
  }
}

void index_rename(HashIndex* index, const Probe& probe, uint32_t new_ref) {
  index->refs[probe.slot] = new_ref;
}

void index_translate(HashIndex* index, const uint8_t* old) {
  const size_t count = static_cast<size_t>(1) << index->bits;
  for (size_t i = 0; i < count; ++i) {
    if (index->control[i] & 0x80) index->refs[i] = table_moved_to(old, index->refs[i]);
  }
}

void index_clear(HashIndex* index) {
  memset(index->control, 0, static_cast<size_t>(1) << index->bits);
  index->filled = 0;
}

}  // namespace dbfast
