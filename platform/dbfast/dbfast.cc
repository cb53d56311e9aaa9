// The C calls: argument checks, the select/update pairing, and keeping a
// table's rows and all its indexes in step.

#include "dbfast.h"

#include <string.h>

#include "chunked_rows.h"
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

// The insert of the definition library: one index, over the name and the
// variant of a kCommonShape table, and the select right before it missed
// the same key. The miss's probe and prepared key serve: the key's texts
// are packed from its chunks, the others scanned once.
bool insert_common(Table* t, HashIndex* ix, const uint8_t* row) {
  Probe probe = ix->miss.probe;
  const uint64_t rows = static_cast<uint64_t>(t->row_count) + 1;
  if (!dbfast::table_has_room(t) && !dbfast::table_reserve_row(t)) return false;
  if (!dbfast::index_has_room(ix, rows) && !dbfast::index_reserve(ix, rows, &probe)) {
    return false;
  }
  const uint32_t ref = dbfast::table_next_ref(t);
  uint8_t* out = dbfast::row_at(t, ref);
  const uint32_t number = t->row_count;
  memcpy(out, &number, dbfast::kRowNumberBytes);
  const dbfast::ChunkedLayout& l = dbfast::kCommonLayout;
  for (uint32_t i = 0; i < l.run_count; ++i) {
    dbfast::copy_bytes(out + l.runs[i].packed, row + l.runs[i].offset, l.runs[i].size);
  }
  constexpr uint32_t kKeyTexts =
      (1u << dbfast::CommonKeys::rank(0)) | (1u << dbfast::CommonKeys::rank(1));
  const uint8_t* end = dbfast::pack_common_texts<0, kKeyTexts>(
      row, out + dbfast::kRowNumberBytes, out + l.texts_offset, ix->miss.key.chunks,
      ix->miss.key.length);
  dbfast::table_appended(t, ref, static_cast<size_t>(end - out));
  dbfast::index_place(ix, probe, ref);
  return true;
}

bool insert_row(Table* t, const uint8_t* row, bool faulted) {
  const uint64_t stamp = t->stamp++;
  HashIndex* only = t->indexes;
  if (only && !only->next && only->common_key && !faulted && only->miss.held &&
      only->miss.stamp == stamp &&
      dbfast::fast_same_key(dbfast::CommonKeys(), only->miss.key, row)) {
    return insert_common(t, only, row);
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

// The select of the definition library's table, everything inline.
bool select_common(HashIndex* ix, void* row) {
  const uint32_t ref =
      dbfast::index_select_chunked(ix, dbfast::CommonKeys(), as_row(row));
  if (ref == kNoRef) {
    ix->selected.buffer = nullptr;
    return false;
  }
  const Table* t = ix->table;
  const uint8_t* packed = dbfast::row_at(t, ref);
  dbfast::unpack_common(packed, ix->miss.key.chunks, static_cast<uint8_t*>(row));
  ix->selected = {row, dbfast::row_number(packed), t->stamp};
  return true;
}

bool select_row(HashIndex* ix, void* row) {
  if (ix->common_key && select_common(ix, row)) return true;
  uint32_t ref = ix->common_key ? kNoRef : dbfast::index_select(ix, as_row(row));
  // Only the fault-injecting build finds a row here, matching keys loosely.
  if (ref == kNoRef) ref = dbfast::loose_select(ix, as_row(row));
  if (ref == kNoRef) {
    ix->selected.buffer = nullptr;
    return false;
  }
  const Table* t = ix->table;
  const uint8_t* packed = dbfast::row_at(t, ref);
  dbfast::table_unpack(t, packed, static_cast<uint8_t*>(row));
  ix->selected = {row, dbfast::row_number(packed), t->stamp};
  return true;
}

bool update_row(HashIndex* ix, const void* row, bool faulted) {
  Table* t = ix->table;
  const bool paired = ix->selected.buffer == row && ix->selected.stamp == t->stamp;
  ix->selected.buffer = nullptr;
  ++t->stamp;
  if (!paired) return false;
  const uint32_t number = ix->selected.row;
  const uint32_t ref = t->directory[number];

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
  // The old keys, to find their slots by: the replacement leaves the scratch
  // row alone.
  if (any_moves) dbfast::table_unpack(t, dbfast::row_at(t, ref), t->scratch);
  uint32_t new_ref = ref;
  if (!dbfast::table_replace(t, number, as_row(row), &new_ref)) return false;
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

DBFAST_EXPORT int dbf_select(void* index, void* row) {
  HashIndex* ix = as_index(index);
  if (!ix || !row) return status(false);
  return status(select_row(ix, row));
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
  const Table* t = as_table(table);
  if (!t || !row || position < 0 || position >= static_cast<int64_t>(t->row_count)) {
    return status(false);
  }
  const uint32_t number = static_cast<uint32_t>(position);
  dbfast::table_unpack(t, dbfast::packed_row(t, number), static_cast<uint8_t*>(row));
  return status(true);
}

DBFAST_EXPORT int32_t dbf_rowsize(void* table) {
  const Table* t = as_table(table);
  return t ? t->row_size : 0;
}

}  // extern "C"
