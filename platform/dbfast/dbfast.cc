// The C calls: argument checks, the select/update pairing, and keeping a
// table's rows and all its indexes in step.

#include "dbfast.h"

#include <stdlib.h>

#include "faults.h"
#include "hash_index.h"
#include "table.h"

using dbfast::fault_take;
using dbfast::HashIndex;
using dbfast::kNoRef;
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

}  // namespace

extern "C" {

DBFAST_EXPORT void* dbf_createtable(const int32_t* tableOptions, const int32_t* columns) {
  if (fault_take(DBF_OP_CREATETABLE)) return nullptr;
  return dbfast::table_create(tableOptions, columns);
}

DBFAST_EXPORT void* dbf_createindex(void* table, const int32_t* indexOptions,
                                    const int32_t* keyColumns) {
  if (fault_take(DBF_OP_CREATEINDEX)) return nullptr;
  return dbfast::index_create(as_table(table), indexOptions, keyColumns);
}

DBFAST_EXPORT int dbf_cleartable(void* table) {
  dbfast::call_log("cleartable");
  Table* t = as_table(table);
  if (!t) return 1;
  ++t->stamp;
  dbfast::table_clear(t);
  for (HashIndex* index = t->indexes; index; index = index->next) {
    dbfast::index_clear(index);
  }
  return 0;
}

DBFAST_EXPORT int dbf_insert(void* table, const void* row) {
  const bool faulted = fault_take(DBF_OP_INSERT);
  Table* t = as_table(table);
  if (!t || !row) return 1;
  const uint64_t stamp = t->stamp++;
  for (HashIndex* index = t->indexes; index; index = index->next) {
    if (dbfast::index_take_miss(index, as_row(row), stamp)) continue;
    if (dbfast::index_find(index, as_row(row)) != kNoRef) return 1;
  }
  // Everything that can fail comes before the first change.
  if (faulted || !dbfast::table_reserve_row(t)) return 1;
  for (HashIndex* index = t->indexes; index; index = index->next) {
    if (!dbfast::index_reserve(index, static_cast<uint64_t>(t->row_count) + 1)) return 1;
  }
  const uint32_t ref = dbfast::table_append(t, as_row(row));
  for (HashIndex* index = t->indexes; index; index = index->next) {
    dbfast::index_place(index, index->new_hash, ref);
  }
  return 0;
}

DBFAST_EXPORT int dbf_select(void* index, void* row) {
  HashIndex* ix = as_index(index);
  if (!ix || !row) return 1;
  const uint32_t ref = dbfast::index_find(ix, as_row(row), true);
  if (ref == kNoRef) {
    ix->paired_buffer = nullptr;
    return 1;
  }
  const Table* t = ix->table;
  const uint8_t* packed = dbfast::row_at(t, ref);
  dbfast::table_unpack(t, packed, static_cast<uint8_t*>(row));
  ix->paired_buffer = row;
  ix->paired_row = dbfast::row_number(packed);
  ix->paired_stamp = t->stamp;
  return 0;
}

DBFAST_EXPORT int dbf_update(void* index, const void* row) {
  const bool faulted = fault_take(DBF_OP_UPDATE);
  HashIndex* ix = as_index(index);
  if (!ix || !row) return 1;
  Table* t = ix->table;
  const bool paired = ix->paired_buffer == row && ix->paired_stamp == t->stamp;
  ix->paired_buffer = nullptr;
  ++t->stamp;
  if (!paired) return 1;
  const uint32_t number = ix->paired_row;
  const uint32_t ref = t->directory[number];

  // The new key of each index must be free or already this row's.
  bool any_moves = false;
  for (HashIndex* other = t->indexes; other; other = other->next) {
    const uint32_t holder = dbfast::index_find(other, as_row(row));
    if (holder != kNoRef && holder != ref) return 1;
    other->key_moves = holder == kNoRef;
    any_moves = any_moves || other->key_moves;
  }
  if (faulted) return 1;
  if (any_moves) {
    dbfast::table_unpack(t, dbfast::row_at(t, ref), t->scratch);
    for (HashIndex* other = t->indexes; other; other = other->next) {
      if (other->key_moves) other->old_hash = dbfast::index_hash(other, t->scratch);
    }
  }
  uint32_t new_ref = ref;
  if (!dbfast::table_replace(t, number, as_row(row), &new_ref)) return 1;
  for (HashIndex* other = t->indexes; other; other = other->next) {
    if (other->key_moves) {
      dbfast::index_remove(other, other->old_hash, ref);
      dbfast::index_place(other, other->new_hash, new_ref);
    } else if (new_ref != ref) {
      // The key stayed, so the hash index_find left is the stored one.
      dbfast::index_rename(other, other->new_hash, ref, new_ref);
    }
  }
  if (dbfast::table_wants_compaction(t)) {
    uint8_t* old = dbfast::table_compact(t);
    if (old) {
      for (HashIndex* other = t->indexes; other; other = other->next) {
        dbfast::index_translate(other, old);
      }
      free(old);
    }
  }
  return 0;
}

DBFAST_EXPORT int dbf_dropindex(void* index) {
  dbfast::call_log("dropindex");
  HashIndex* ix = as_index(index);
  if (!ix) return 1;
  dbfast::index_drop(ix);
  return 0;
}

DBFAST_EXPORT int dbf_droptable(void* table) {
  dbfast::call_log("droptable");
  Table* t = as_table(table);
  if (!t) return 1;
  while (t->indexes) {
    HashIndex* index = t->indexes;
    t->indexes = index->next;
    dbfast::index_free(index);
  }
  dbfast::table_destroy(t);
  return 0;
}

DBFAST_EXPORT int64_t dbf_rowcount(void* table) {
  const Table* t = as_table(table);
  return t ? static_cast<int64_t>(t->row_count) : -1;
}

DBFAST_EXPORT int dbf_rowat(void* table, int64_t position, void* row) {
  const Table* t = as_table(table);
  if (!t || !row || position < 0 || position >= static_cast<int64_t>(t->row_count)) {
    return 1;
  }
  const uint32_t number = static_cast<uint32_t>(position);
  dbfast::table_unpack(t, dbfast::packed_row(t, number), static_cast<uint8_t*>(row));
  return 0;
}

DBFAST_EXPORT int32_t dbf_rowsize(void* table) {
  const Table* t = as_table(table);
  return t ? t->row_size : 0;
}

}  // extern "C"
