// The C calls: argument checks, the select/update pairing, and keeping a
// table's rows and all its indexes in step.

#include "dbfast.h"

#include <string.h>

#include "chunked_rows.h"
#include "dbfast_hint.h"
#include "faults.h"
#include "hash_index.h"
#include "region.h"
#include "table.h"

using dbfast::fault_take;
using dbfast::HashIndex;
using dbfast::kNoRef;
using dbfast::Probe;
using dbfast::Table;

namespace {

inline Table* as_table(void* handle) {
  return static_cast<Table*>(handle);
}
inline HashIndex* as_index(void* handle) {
  return static_cast<HashIndex*>(handle);
}
inline const uint8_t* as_row(const void* row) {
  return static_cast<const uint8_t*>(row);
}

// The calls answer 0 for done and 1 for not; inside the store, yes and no
// are bool.
inline int status(bool done) {
  return done ? 0 : 1;
}

// A key hint (dbfast_hint.h) in a row of kCommonShape.
struct Hint {
  uint64_t hash;
  uint32_t name_length;
  uint32_t variant_length;
};

constexpr uint32_t kVariantOffset = dbfast::CommonKeys::offset(1);

// Whether `row` carries a hint, read into `*hint`: the check word matches and
// the terminators stand where the lengths say, so that the hint's bytes lie
// behind the variant's end.
inline bool read_hint(const uint8_t* row, Hint* hint) {
  const uint8_t* at = row + kVariantOffset + kDbfHintAt;
  const uint64_t hash = dbf_hint_load(at);
  const uint64_t lengths = dbf_hint_load(at + 8) ^ dbf_hint_check(hash, 0, 0);
  if ((lengths & ~0x3F3Full) != 0) return false;
  const uint32_t name_length = static_cast<uint32_t>(lengths & 0x3F);
  const uint32_t variant_length = static_cast<uint32_t>(lengths >> 8);
  if (variant_length > kDbfHintMaxVariant || row[name_length] != 0 ||
      row[kVariantOffset + variant_length] != 0) {
    return false;
  }
  *hint = Hint{hash, name_length, variant_length};
  return true;
}

// Whether the first n bytes at a and b are the same (n <= 64; 16-byte
// chunks are read at both up to n).
inline bool same_text(const uint8_t* a, const uint8_t* b, uint32_t n) {
  const uint8_t* keep = dbfast::keep_row(n);
  for (uint32_t at = 0; at < n; at += dbfast::kChunk) {
    const dbfast::Chunk differ =
        dbfast::xor_chunks(dbfast::load_chunk(a + at), dbfast::load_chunk(b + at));
    if (!dbfast::same_chunks(dbfast::and_chunks(differ, dbfast::load_chunk(keep + at)),
                             dbfast::zero_chunk())) {
      return false;
    }
  }
  return true;
}

// The texts of a packed row of kCommonShape from `kText` on, but the key's,
// into the caller's row: each moves in whole chunks up to the one holding
// its end, and gets its terminator; what follows it in its column is left.
// Returns the end of the packed texts, where the integers begin.
template <uint32_t kText>
inline const uint8_t* unpack_held_texts(const uint8_t* lengths, const uint8_t* text,
                                        uint8_t* row) {
  constexpr const dbfast::ChunkedLayout& l = dbfast::kCommonLayout;
  if constexpr (kText < l.text_count) {
    const uint32_t n = lengths[kText];
    if constexpr (kText != dbfast::CommonKeys::rank(0) &&
                  kText != dbfast::CommonKeys::rank(1)) {
      uint8_t* to = row + l.text_offset[kText];
      constexpr uint32_t kSize = dbfast::kChunk * l.text_chunks[kText];
      for (uint32_t at = 0; at <= n && at < kSize; at += dbfast::kChunk) {
        dbfast::store_chunk(to + at, dbfast::load_chunk(text + at));
      }
      if (n < kSize) to[n] = 0;
    }
    return unpack_held_texts<kText + 1>(lengths, text + n, row);
  } else {
    return text;
  }
}

#if defined(__GNUC__) || defined(__clang__)
#define DBFAST_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define DBFAST_NOINLINE __declspec(noinline)
#else
#define DBFAST_NOINLINE
#endif

// Every select but a hinted or chunked one of the definition library's key,
// answering as the C call does.
DBFAST_NOINLINE int select_general(HashIndex* ix, void* row) {
  uint32_t ref = ix->common_key ? kNoRef : dbfast::index_select(ix, as_row(row));
  // Only the fault-injecting build finds a row here, matching keys loosely.
  if (ref == kNoRef) ref = dbfast::loose_select(ix, as_row(row));
  if (ref == kNoRef) {
    ix->selected.buffer = nullptr;
    return status(false);
  }
  const Table* t = ix->table;
  const uint8_t* packed = dbfast::row_at(t, ref);
  dbfast::table_unpack(t, packed, static_cast<uint8_t*>(row));
  ix->selected = {row, ref, t->stamp};
  return status(true);
}

// The answer of a fast select of the definition library's key that found
// nothing and forgot the selected row: only the fault-injecting build looks
// further.
inline int select_missed(HashIndex* ix, void* row) {
  return dbfast::kLooseSelects ? select_general(ix, row) : status(false);
}

// The select of the definition library's table without a hint.
DBFAST_NOINLINE int select_common(HashIndex* ix, void* row) {
  const uint32_t ref =
      dbfast::index_select_chunked(ix, dbfast::CommonKeys(), as_row(row));
  if (ref == kNoRef) {
    ix->selected.buffer = nullptr;
    return select_missed(ix, row);
  }
  const Table* t = ix->table;
  const uint8_t* packed = dbfast::row_at(t, ref);
  dbfast::unpack_common(packed, ix->miss.key.chunks, static_cast<uint8_t*>(row));
  ix->selected = {row, ref, t->stamp};
  return status(true);
}

// Whether the packed row holds the hinted key of `row`; its fingerprint
// matched.
inline bool hinted_matches(const uint8_t* packed, uint32_t texts_offset,
                           const uint8_t* row, const Hint& hint) {
  const uint8_t* header = packed + dbfast::kRowNumberBytes;
  if (header[0] != hint.name_length ||
      header[dbfast::CommonKeys::kVariant] != hint.variant_length) {
    return false;
  }
  const uint8_t* texts = packed + texts_offset;
  if (!same_text(texts, row, hint.name_length)) return false;
  // The lengths matched: an empty variant is the same one.
  return hint.variant_length == 0 ||
         same_text(texts + dbfast::fast_key_detail::length_before(
                               header, dbfast::CommonKeys::kVariant),
                   row + kVariantOffset, hint.variant_length);
}

// A hinted select that found nothing: kept for the insert of the same key.
inline void hinted_missed(HashIndex* ix, const Hint& hint, uint32_t slot) {
  dbfast::Miss& miss = ix->miss;
  miss.held = true;
  miss.hinted = true;
  miss.stamp = ix->table->stamp;
  miss.probe = Probe{hint.hash, slot, kNoRef};
  miss.key.length[0] = hint.name_length;
  miss.key.length[1] = hint.variant_length;
  ix->selected.buffer = nullptr;
}

// A hinted select found the row at `ref`: only what the stored row holds is
// copied out.
inline void hinted_found(HashIndex* ix, uint8_t* row, uint32_t ref) {
  ix->miss.held = false;
  const Table* t = ix->table;
  const uint8_t* packed = dbfast::row_at(t, ref);
  const dbfast::ChunkedLayout& l = dbfast::kCommonLayout;
  dbfast::take_four_ints(row + dbfast::kCommonInts,
                         unpack_held_texts<0>(packed + dbfast::kRowNumberBytes,
                                              packed + l.texts_offset, row));
  ix->selected = {row, ref, t->stamp};
}

// The hinted select's search of the group at `at` for the row of `hint`
// among the slots of `marks`: true, the row found, when one holds it.
inline bool hinted_search(HashIndex* ix, uint8_t* row, const Hint& hint, size_t at,
                          dbfast::Marks marks) {
  const Table* t = ix->table;
  for (; marks != 0; marks = dbfast::rest_of(marks)) {
    const uint32_t ref = ix->refs[at + dbfast::slot_of(marks)];
    const uint8_t* packed = dbfast::row_at(t, ref);
    dbfast::prefetch(packed + 64);
    if (hinted_matches(packed, t->texts_offset, row, hint)) {
      hinted_found(ix, row, ref);
      return true;
    }
  }
  return false;
}

// The probe of a hinted select past its first group, at `at`, which had no
// empty slot, answering as the C call does.
DBFAST_NOINLINE int select_hinted_on(HashIndex* ix, uint8_t* row, const Hint& hint,
                                     size_t at) {
  const uint8_t tag = dbfast::tag_of(hint.hash);
  const size_t mask = ix->slot_mask;
  for (size_t step = dbfast::kGroup;;) {
    at = (at + step) & mask;
    step += dbfast::kGroup;
    const dbfast::Group group = dbfast::load_group(ix->control + at);
    if (hinted_search(ix, row, hint, at, dbfast::group_matches(group, tag))) {
      return status(true);
    }
    const dbfast::Marks empties = dbfast::group_empties(group);
    if (empties != 0) {
      hinted_missed(ix, hint, static_cast<uint32_t>(at + dbfast::slot_of(empties)));
      return select_missed(ix, row);
    }
  }
}

// The probe of a hinted select from its first group, at `at`, whose tags
// matching the key's are `marks` (none when the group has no empty slot
// either), answering as the C call does. The hint comes in registers, its
// lengths as name_length | variant_length << 8, so that every argument has
// one and the call is a jump; the tag is broadcast again only past the
// first group, which a hit seldom leaves.
DBFAST_NOINLINE int select_hinted_probe(HashIndex* ix, uint8_t* row, uint64_t hash,
                                        uint32_t lengths, size_t at,
                                        dbfast::Marks marks) {
  const Hint hint = {hash, lengths & 0xFF, lengths >> 8};
  if (hinted_search(ix, row, hint, at, marks)) return status(true);
  const dbfast::Marks empties =
      dbfast::group_empties(dbfast::load_group(ix->control + at));
  if (empties != 0) {
    hinted_missed(ix, hint, static_cast<uint32_t>(at + dbfast::slot_of(empties)));
    return select_missed(ix, row);
  }
  return select_hinted_on(ix, row, hint, at);
}

// The insert of the definition library after a hinted select of the same
// key missed: the row carries the same hint, and its texts, the key's
// included, are packed from the row. Declines, changing nothing, when the
// key's lengths are not the hint's: the general insert then takes the row.
enum InsertOutcome { kInsertFailed, kInserted, kInsertDeclined };

InsertOutcome insert_hinted(Table* t, HashIndex* ix, const uint8_t* row) {
  Probe probe = ix->miss.probe;
  const uint64_t rows = static_cast<uint64_t>(t->row_count) + 1;
  if (!dbfast::table_has_room(t) && !dbfast::table_reserve_row(t)) return kInsertFailed;
  if (!dbfast::index_has_room(ix) && !dbfast::index_reserve(ix, rows, &probe)) {
    return kInsertFailed;
  }
  const uint32_t ref = dbfast::table_next_ref(t);
  uint8_t* out = dbfast::row_at(t, ref);
  const size_t size =
      dbfast::pack_chunked<true>(dbfast::kCommonLayout, t->row_count, row, out);
  const uint8_t* lengths = out + dbfast::kRowNumberBytes;
  if (lengths[0] != ix->miss.key.length[0] ||
      lengths[dbfast::CommonKeys::kVariant] != ix->miss.key.length[1]) {
    return kInsertDeclined;
  }
  dbfast::table_appended(t, ref, size);
  dbfast::index_place(ix, probe, ref);
  return kInserted;
}

// The insert of the definition library: one index, over the name and the
// variant of a kCommonShape table, and the select right before it missed
// the same key. The miss's probe and prepared key serve: the key's texts
// are packed from its chunks, the others scanned once.
bool insert_common(Table* t, HashIndex* ix, const uint8_t* row) {
  Probe probe = ix->miss.probe;
  const uint64_t rows = static_cast<uint64_t>(t->row_count) + 1;
  if (!dbfast::table_has_room(t) && !dbfast::table_reserve_row(t)) return false;
  if (!dbfast::index_has_room(ix) && !dbfast::index_reserve(ix, rows, &probe)) {
    return false;
  }
  const uint32_t ref = dbfast::table_next_ref(t);
  uint8_t* out = dbfast::row_at(t, ref);
  const uint32_t number = t->row_count;
  memcpy(out, &number, dbfast::kRowNumberBytes);
  const dbfast::ChunkedLayout& l = dbfast::kCommonLayout;
  constexpr uint32_t kKeyTexts =
      (1u << dbfast::CommonKeys::rank(0)) | (1u << dbfast::CommonKeys::rank(1));
  uint8_t* end = dbfast::pack_common_texts<0, kKeyTexts>(
      row, out + dbfast::kRowNumberBytes, out + l.texts_offset, ix->miss.key.chunks,
      ix->miss.key.length);
  end = dbfast::put_four_ints(end, row + dbfast::kCommonInts);
  dbfast::table_appended(t, ref, static_cast<size_t>(end - out));
  dbfast::index_place(ix, probe, ref);
  return true;
}

bool insert_row(Table* t, const uint8_t* row, bool faulted) {
  const uint64_t stamp = t->stamp++;
  HashIndex* only = t->indexes;
  if (only && !only->next && only->common_key && !faulted && only->miss.held &&
      only->miss.stamp == stamp) {
    if (only->miss.hinted) {
      Hint hint;
      if (read_hint(row, &hint) && hint.hash == only->miss.probe.hash &&
          hint.name_length == only->miss.key.length[0] &&
          hint.variant_length == only->miss.key.length[1]) {
        const InsertOutcome outcome = insert_hinted(t, only, row);
        if (outcome != kInsertDeclined) return outcome == kInserted;
      }
    } else if (dbfast::fast_same_key(dbfast::CommonKeys(), only->miss.key, row)) {
      return insert_common(t, only, row);
    }
  }
  Probe* const probes = t->probes;  // one per index, in list order
  Probe* probe = probes;
  for (HashIndex* index = t->indexes; index; index = index->next, ++probe) {
    *probe = dbfast::index_missed(index, row, stamp) ? index->miss.probe
                                                     : dbfast::index_find(index, row);
    if (probe->ref != kNoRef) return false;
  }
  // Everything that can fail comes before the first change.
  if (faulted || !dbfast::table_reserve_row(t)) return false;
  const uint64_t rows = static_cast<uint64_t>(t->row_count) + 1;
  probe = probes;
  for (HashIndex* index = t->indexes; index; index = index->next, ++probe) {
    if (!dbfast::index_reserve(index, rows, probe)) return false;
  }
  const uint32_t ref = dbfast::table_append(t, row);
  probe = probes;
  for (HashIndex* index = t->indexes; index; index = index->next, ++probe) {
    dbfast::index_place(index, *probe, ref);
  }
  return true;
}

bool update_row(HashIndex* ix, const void* row, bool faulted) {
  Table* t = ix->table;
  const bool paired = ix->selected.buffer == row && ix->selected.stamp == t->stamp;
  ix->selected.buffer = nullptr;
  ++t->stamp;
  if (!paired) return false;
  const uint32_t ref = ix->selected.ref;

  // The new key of each index must be free (the key moves) or already this
  // row's (it stays).
  Probe* const probes = t->probes;  // one per index, in list order
  Probe* probe = probes;
  bool any_moves = false;
  for (HashIndex* index = t->indexes; index; index = index->next, ++probe) {
    *probe = dbfast::index_find(index, as_row(row));
    if (probe->ref != kNoRef && probe->ref != ref) return false;
    any_moves = any_moves || probe->ref == kNoRef;
  }
  if (faulted) return false;
  // A key that moves may fill a slot; the arena still holds just the
  // indexed rows, as a rebuild needs.
  probe = probes;
  for (HashIndex* index = t->indexes; index; index = index->next, ++probe) {
    if (probe->ref == kNoRef && !dbfast::index_reserve(index, t->row_count, nullptr)) {
      return false;
    }
  }
  // The old keys, to find their slots by: the replacement leaves the scratch
  // row alone.
  if (any_moves) dbfast::table_unpack(t, dbfast::row_at(t, ref), t->scratch);
  uint32_t new_ref = ref;
  if (!dbfast::table_replace(t, as_row(row), &new_ref)) return false;
  probe = probes;
  for (HashIndex* index = t->indexes; index; index = index->next, ++probe) {
    if (probe->ref == kNoRef) {
      dbfast::index_remove(index, dbfast::index_hash(index, t->scratch), ref);
      dbfast::index_add(index, probe->hash, new_ref);
    } else if (new_ref != ref) {
      dbfast::index_rename(index, *probe, new_ref);
    }
  }
  if (dbfast::table_wants_compaction(t)) {
    uint8_t* old = dbfast::table_compact(t);
    if (old) {
      for (HashIndex* index = t->indexes; index; index = index->next) {
        dbfast::index_translate(index, old);
      }
      dbfast::region_free(old, t->arena_capacity);
    }
  }
  return true;
}

}  // namespace

extern "C" {

// The options are capacity hints that this store does without.
DBFAST_EXPORT void* dbf_createtable(const int32_t*, const int32_t* columns) {
  if (fault_take(DBF_OP_CREATETABLE)) return nullptr;
  return dbfast::table_create(columns);
}

DBFAST_EXPORT void* dbf_createindex(void* table, const int32_t*,
                                    const int32_t* keyColumns) {
  if (fault_take(DBF_OP_CREATEINDEX)) return nullptr;
  return dbfast::index_create(as_table(table), keyColumns);
}

DBFAST_EXPORT int dbf_cleartable(void* table) {
  dbfast::call_log("cleartable");
  Table* t = as_table(table);
  if (!t) return status(false);
  ++t->stamp;
  dbfast::table_clear(t);
  for (HashIndex* index = t->indexes; index; index = index->next) {
    dbfast::index_clear(index);
  }
  return status(true);
}

DBFAST_EXPORT int dbf_insert(void* table, const void* row) {
  const bool faulted = fault_take(DBF_OP_INSERT);
  Table* t = as_table(table);
  if (!t || !row) return status(false);
  return status(insert_row(t, as_row(row), faulted));
}

// The hinted select of the definition library's key is the common case: a
// key whose first group has an empty slot and no matching tag, most misses,
// is answered here before any register is saved or a row read; every other
// path is a tail call.
DBFAST_EXPORT int dbf_select(void* index, void* row) {
  HashIndex* ix = as_index(index);
  if (!ix || !row) return status(false);
  if (!ix->common_key) return select_general(ix, row);
  uint8_t* const bytes = static_cast<uint8_t*>(row);
  Hint hint;
  if (!read_hint(bytes, &hint)) return select_common(ix, row);
  const size_t at = dbfast::group_of(ix, hint.hash);
  // The group's references are fetched with its control bytes: a hit reads
  // one of them next, and the insert after a miss writes one.
  dbfast::prefetch(ix->refs + at);
  const dbfast::Group group = dbfast::load_group(ix->control + at);
  const dbfast::Marks marks = dbfast::group_matches(group, dbfast::tag_of(hint.hash));
  if (marks != 0) {
    return select_hinted_probe(ix, bytes, hint.hash,
                               hint.name_length | hint.variant_length << 8, at, marks);
  }
  const dbfast::Marks empties = dbfast::group_empties(group);
  if (empties == 0) {
    return select_hinted_probe(ix, bytes, hint.hash,
                               hint.name_length | hint.variant_length << 8, at, 0);
  }
  hinted_missed(ix, hint, static_cast<uint32_t>(at + dbfast::slot_of(empties)));
  return select_missed(ix, row);
}

DBFAST_EXPORT int dbf_update(void* index, const void* row) {
  const bool faulted = fault_take(DBF_OP_UPDATE);
  HashIndex* ix = as_index(index);
  if (!ix || !row) return status(false);
  return status(update_row(ix, row, faulted));
}

DBFAST_EXPORT int dbf_dropindex(void* index) {
  dbfast::call_log("dropindex");
  HashIndex* ix = as_index(index);
  if (!ix) return status(false);
  dbfast::index_drop(ix);
  return status(true);
}

DBFAST_EXPORT int dbf_droptable(void* table) {
  dbfast::call_log("droptable");
  Table* t = as_table(table);
  if (!t) return status(false);
  while (t->indexes) {
    HashIndex* index = t->indexes;
    t->indexes = index->next;
    dbfast::index_free(index);
  }
  dbfast::table_destroy(t);
  return status(true);
}

DBFAST_EXPORT int64_t dbf_rowcount(void* table) {
  const Table* t = as_table(table);
  return t ? static_cast<int64_t>(t->row_count) : -1;
}

DBFAST_EXPORT int dbf_rowat(void* table, int64_t position, void* row) {
  Table* t = as_table(table);
  if (!t || !row || position < 0 || position >= static_cast<int64_t>(t->row_count)) {
    return status(false);
  }
  const uint32_t ref = dbfast::table_ref_of(t, static_cast<uint32_t>(position));
  dbfast::table_unpack(t, dbfast::row_at(t, ref), static_cast<uint8_t*>(row));
  return status(true);
}

DBFAST_EXPORT int32_t dbf_rowsize(void* table) {
  const Table* t = as_table(table);
  return t ? t->row_size : 0;
}

}  // extern "C"
