// dbfast: an in-memory store of fixed-layout rows with hash indexes.
//
// A table is described by a column list when it is created; every row the
// caller passes in or gets back has exactly that layout (columns in list
// order, no padding). The store copies rows in and out and never keeps a
// caller's pointer. An index over one or more key columns finds a row by the
// values of its key columns in O(1).
//
//   static const int32_t kColumns[] = {DBF_KIND_TEXT, 64, DBF_KIND_INT, 0,
//                                      DBF_KIND_END, 0};
//   static const int32_t kKey[] = {0, -1};
//   void* table = dbf_createtable(kTableOptions, kColumns);
//   void* index = dbf_createindex(table, kIndexOptions, kKey);
//   dbf_insert(table, &row);
//   if (dbf_select(index, &query) == 0) { /* query holds the stored row */ }
//
// A column list is {kind, size} pairs (the kinds below), closed by
// {DBF_KIND_END, 0}; no count travels with it. Key texts compare as
// NUL-terminated texts inside their column, byte for byte and case-sensitively:
// bytes after the terminator do not count.
//
// Handles are opaque; null means the store made none. The store is not
// thread-safe: a table and its indexes are used by one thread at a time.
//
// Costs: dbf_select is one hash of the key columns (none when the caller
// hands the hash over, dbfast_hint.h) and, almost always, one row read; dbf_insert and dbf_update are amortised O(1). A table holds at
// most 2^32 - 2 rows and 32 GiB of packed rows (an insert or update past that
// fails as when memory runs out). Rows are stored packed (texts without their
// padding), so memory follows the length of the texts, not the width of the
// columns.

#ifndef DBFAST_DBFAST_H_
#define DBFAST_DBFAST_H_

#include <stdint.h>

// DBFAST_STATIC marks a static build of the store (the fault-injection test
// library), whose calls are neither exported nor imported.
#if defined(DBFAST_STATIC)
#define DBFAST_EXPORT
#elif defined(_WIN32)
#if defined(DBFAST_BUILDING)
#define DBFAST_EXPORT __declspec(dllexport)
#else
// Not dllimport: the library's objects are built once and linked either with
// dbfast.dll's import library or, in tests, with the static store, and only
// a plain declaration binds to both (through the import library's stubs).
#define DBFAST_EXPORT
#endif
#else
#define DBFAST_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Column kinds. The numbers are part of the interface: other stores and the
// hosts that build column lists speak the same ones.
enum {
  DBF_KIND_INT = 0,   // a signed 32-bit integer, native order; size 0
  DBF_KIND_TEXT = 3,  // a text of `size` bytes, terminator included
  DBF_KIND_END = 100  // closes the list; size 0
};

// Creates an empty table. `tableOptions` is two integers, capacity hints that
// this store has no use for: they are never read, and null will do. `columns`
// is the column list described above; it needs at least one column, every
// text column a size of at least 1, every integer column size 0, and a row of
// at most 2^31 - 1 bytes. Returns null for a malformed column list or when
// memory runs out.
DBFAST_EXPORT void* dbf_createtable(const int32_t* tableOptions, const int32_t* columns);

// Creates an index over `table`. `indexOptions` is two integers, never read
// either (null will do). `keyColumns` lists column positions, closed by -1: at
// least one, each a column of the table, none twice; their order does not
// matter. Every index is unique: no two rows share a key. Rows already in the
// table are indexed. Returns null for a null table, a bad key list, a
// duplicate key among the stored rows, or when memory runs out.
DBFAST_EXPORT void* dbf_createindex(void* table, const int32_t* indexOptions,
                                    const int32_t* keyColumns);

// Removes every row. Indexes stay and show the empty table; capacity is kept.
// Returns 0, or nonzero for a null table.
DBFAST_EXPORT int dbf_cleartable(void* table);

// Stores a copy of `row`. Returns 0 when stored; nonzero when not stored (a
// null argument, a key that an index already holds, or no memory).
DBFAST_EXPORT int dbf_insert(void* table, const void* row);

// Finds the row whose key columns equal those of `row`. Returns 0 when found,
// with every column of the stored row copied into `row` (texts followed by
// zero bytes to the end of their column; a row that carries a key hint,
// dbfast_hint.h, gets its texts up to their terminators only). Returns
// nonzero when none is found, and also for a null index or row; `row` is
// then left untouched.
DBFAST_EXPORT int dbf_select(void* index, void* row);

// Replaces the stored row that the directly preceding successful dbf_select on
// this index with this same buffer found, by the contents of `row`. Any other
// call on the table in between (insert, update, clear, a select through this
// index) ends that pairing, and so does this call, whatever its outcome: each
// update needs its own select. The row keeps its position in insertion order;
// when its key columns change, every index of the table follows. Returns 0
// when done; nonzero when there is no such select, when another index's or
// this index's new key is held by another row, or when memory runs out; the
// stored row is then unchanged.
DBFAST_EXPORT int dbf_update(void* index, const void* row);

// Releases an index. Returns 0, or nonzero for a null index.
DBFAST_EXPORT int dbf_dropindex(void* index);

// Releases a table with its rows, and any index still open on it (whose handle
// is then invalid). Returns 0, or nonzero for a null table.
DBFAST_EXPORT int dbf_droptable(void* table);

// --- Inspection, for tests and tools; the definition library does not call
// these. ---

// The number of rows in `table`, or -1 for a null table.
DBFAST_EXPORT int64_t dbf_rowcount(void* table);

// Copies the row at `position` in insertion order (0 is the oldest row still
// stored) into `row`, in the same form as dbf_select. Returns 0, or nonzero
// when `position` is out of range or an argument is null. Clearing the table
// starts the order afresh; an update keeps a row's position.
DBFAST_EXPORT int dbf_rowat(void* table, int64_t position, void* row);

// The size in bytes of one row of `table`, or 0 for a null table.
DBFAST_EXPORT int32_t dbf_rowsize(void* table);

#ifdef __cplusplus
}
#endif

#endif  // DBFAST_DBFAST_H_
