#include "hash_index.h"

#include <stdlib.h>
#include <string.h>

namespace dbfast {
namespace {

constexpr uint64_t kSeed = 0x243F6A8885A308D3ull;
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kFinalMultiplier = 0xBF58476D1CE4E5B9ull;
constexpr uint32_t kMinBits = 4;
constexpr uint32_t kMaxBits = 32;

inline uint64_t mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> 32);
}

inline uint64_t load_word(const uint8_t* p) {
  uint64_t word;
  memcpy(&word, p, 8);
  return word;
}

inline uint64_t load_tail(const uint8_t* p, uint32_t n) {
  uint64_t word = 0;
  for (uint32_t i = 0; i < n; ++i) word |= static_cast<uint64_t>(p[i]) << (8 * i);
  return word;
}

inline uint32_t fingerprint_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

inline size_t home_of(const HashIndex* index, uint32_t fingerprint) {
  return fingerprint >> (32 - index->bits);
}

inline size_t mask_of(const HashIndex* index) { return (static_cast<size_t>(1) << index->bits) - 1; }

// The smallest slot count, as log2, that holds `rows` keys within the load
// factor, or kMaxBits + 1 when none does.
uint32_t bits_for(uint64_t rows) {
  uint32_t bits = kMinBits;
  while (bits <= kMaxBits && rows * 5 > (static_cast<uint64_t>(1) << bits) * 4) ++bits;
  return bits;
}

Slot* allocate_slots(uint32_t bits) {
  if (bits > kMaxBits) return nullptr;
  const uint64_t count = static_cast<uint64_t>(1) << bits;
  if (count > SIZE_MAX / sizeof(Slot)) return nullptr;
  return static_cast<Slot*>(calloc(static_cast<size_t>(count), sizeof(Slot)));
}

// Whether the packed row holds the key of `row`, whose key text lengths
// index_hash has just left in `lengths`.
bool key_matches(const HashIndex* index, const uint8_t* row, const uint8_t* packed) {
  const Column* columns = index->table->columns;
  const uint8_t* p = packed;
  int32_t position = 0;
  for (int32_t k = 0; k < index->key_count; ++k) {
    for (; position < index->keys[k]; ++position) p = skip_column(columns[position], p);
    const Column& column = columns[position];
    const uint8_t* wanted = row + column.offset;
    if (column.kind == kKindInt) {
      if (memcmp(p, wanted, 4) != 0) return false;
    } else {
      const uint32_t n = load_length(p, column.width);
      if (n != index->lengths[k] || memcmp(p + column.width, wanted, n) != 0) return false;
    }
  }
  return true;
}

void place_slot(Slot* slots, const HashIndex* index, Slot slot) {
  const size_t mask = mask_of(index);
  size_t at = home_of(index, slot.fingerprint);
  while (slots[at].ref != 0) at = (at + 1) & mask;
  slots[at] = slot;
}

}  // namespace

HashIndex* index_create(Table* table, const int32_t* options, const int32_t* keys) {
  if (!table || !keys) return nullptr;
  int32_t count = 0;
  for (; keys[count] != -1; ++count) {
    // More keys than columns must repeat one; stop reading there.
    if (keys[count] < 0 || keys[count] >= table->column_count || count == table->column_count) {
      return nullptr;
    }
  }
  if (count == 0) return nullptr;

  HashIndex* index = static_cast<HashIndex*>(calloc(1, sizeof(HashIndex)));
  if (!index) return nullptr;
  index->table = table;
  index->keys = static_cast<int32_t*>(malloc(static_cast<size_t>(count) * sizeof(int32_t)));
  index->lengths = static_cast<uint32_t*>(calloc(static_cast<size_t>(count), sizeof(uint32_t)));
  index->bits = bits_for(table->row_count);
  index->slots = allocate_slots(index->bits);
  if (!index->keys || !index->lengths || !index->slots) {
    index_free(index);
    return nullptr;
  }
  // Sorted, so that comparing a key walks a packed row once.
  for (int32_t i = 0; i < count; ++i) {
    int32_t j = i;
    for (; j > 0 && index->keys[j - 1] > keys[i]; --j) index->keys[j] = index->keys[j - 1];
    index->keys[j] = keys[i];
  }
  for (int32_t i = 1; i < count; ++i) {
    if (index->keys[i] == index->keys[i - 1]) {
      index_free(index);
      return nullptr;
    }
  }
  index->key_count = count;
  if (options) {
    index->options[0] = options[0];
    index->options[1] = options[1];
  }

  for (uint32_t row = 0; row < table->row_count; ++row) {
    table_unpack(table, packed_row(table, row), table->scratch);
    if (index_find(index, table->scratch) != kNoRow) {
      index_free(index);
      return nullptr;
    }
    index_place(index, index->new_hash, row);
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
  free(index->lengths);
  free(index->slots);
  free(index);
}

uint64_t index_hash(HashIndex* index, const uint8_t* row) {
  const Column* columns = index->table->columns;
  uint64_t h = kSeed;
  for (int32_t k = 0; k < index->key_count; ++k) {
    const Column& column = columns[index->keys[k]];
    const uint8_t* p = row + column.offset;
    if (column.kind == kKindInt) {
      uint32_t value;
      memcpy(&value, p, 4);
      h = mix(h, value);
      continue;
    }
    const uint32_t n = text_length(p, column.size);
    index->lengths[k] = n;
    uint32_t i = 0;
    for (; n - i >= 8; i += 8) h = mix(h, load_word(p + i));
    h = mix(h ^ n, load_tail(p + i, n - i));
  }
  h ^= h >> 29;
  h *= kFinalMultiplier;
  return h ^ (h >> 32);
}

uint32_t index_find(HashIndex* index, const uint8_t* row) {
  const uint64_t hash = index_hash(index, row);
  index->new_hash = hash;
  const uint32_t fingerprint = fingerprint_of(hash);
  const size_t mask = mask_of(index);
  for (size_t at = home_of(index, fingerprint);; at = (at + 1) & mask) {
    const Slot slot = index->slots[at];
    if (slot.ref == 0) return kNoRow;
    if (slot.fingerprint == fingerprint &&
        key_matches(index, row, packed_row(index->table, slot.ref - 1))) {
      return slot.ref - 1;
    }
  }
}

bool index_reserve(HashIndex* index, uint64_t rows) {
  const uint32_t bits = bits_for(rows);
  if (bits <= index->bits) return true;
  Slot* slots = allocate_slots(bits);
  if (!slots) return false;
  Slot* old = index->slots;
  const size_t old_count = static_cast<size_t>(1) << index->bits;
  index->slots = slots;
  index->bits = bits;
  for (size_t i = 0; i < old_count; ++i) {
    if (old[i].ref != 0) place_slot(slots, index, old[i]);
  }
  free(old);
  return true;
}

void index_place(HashIndex* index, uint64_t hash, uint32_t number) {
  place_slot(index->slots, index, Slot{fingerprint_of(hash), number + 1});
  ++index->count;
}

void index_remove(HashIndex* index, uint64_t hash, uint32_t number) {
  Slot* slots = index->slots;
  const size_t mask = mask_of(index);
  size_t hole = home_of(index, fingerprint_of(hash));
  while (slots[hole].ref != number + 1) hole = (hole + 1) & mask;
  // Pull back each later slot of the run whose home is not after the hole,
  // so that no probe ever meets an empty slot before its key.
  for (size_t at = (hole + 1) & mask; slots[at].ref != 0; at = (at + 1) & mask) {
    const size_t home = home_of(index, slots[at].fingerprint);
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      slots[hole] = slots[at];
      hole = at;
    }
  }
  slots[hole].ref = 0;
  --index->count;
}

void index_clear(HashIndex* index) {
  memset(index->slots, 0, (static_cast<size_t>(1) << index->bits) * sizeof(Slot));
  index->count = 0;
}

}  // namespace dbfast
