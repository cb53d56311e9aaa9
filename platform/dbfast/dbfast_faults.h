// Fault injection for tests of the store and of its clients.
//
// Only the dbfast_faulty library (built with DBFAST_FAULT_INJECTION=1) has
// these calls; the released dbfast library has none. An armed fault makes a
// chosen later call of one operation fail exactly as it would when memory runs
// out: it returns null or nonzero and leaves the store as it was, usable.
// Every call of the operation counts, whatever its arguments.

#ifndef DBFAST_DBFAST_FAULTS_H_
#define DBFAST_DBFAST_FAULTS_H_

#include <stdint.h>

#include "dbfast.h"

#ifdef __cplusplus
extern "C" {
#endif

// Operations that can be made to fail.
enum {
  DBF_OP_CREATETABLE = 1,  // dbf_createtable
  DBF_OP_CREATEINDEX = 2,  // dbf_createindex
  DBF_OP_INSERT = 3,       // dbf_insert
  DBF_OP_UPDATE = 4        // dbf_update
};

// Makes the n-th call of `op` from now on fail (1 is the next call); only that
// one call fails. n <= 0 disarms `op`; an unknown `op` is ignored. Arming an
// op again replaces its earlier fault.
DBFAST_EXPORT void dbf_setfault(int op, int64_t n);

// Makes every later dbf_select match keys loosely, as another store of this
// interface might: a select that finds no row with its key finds the oldest
// row whose key equals it in every key column but `column` (a position in
// the table's column list), and the update after it pairs with it as with
// any successful select. A negative `column` restores exact matching.
DBFAST_EXPORT void dbf_setloosekey(int32_t column);

// Disarms every operation and restores exact matching.
DBFAST_EXPORT void dbf_clearfaults(void);

// The call log: the store's creating, writing and releasing calls in the
// order they came, so that a test can tell what a client did to the store.
// Reads (dbf_select, dbf_rowcount, dbf_rowat, dbf_rowsize) are not logged.

// Empties the log; it also starts empty.
DBFAST_EXPORT void dbf_calllog_reset(void);

// Copies the log into `out` (`size` bytes, terminator included, cut to fit):
// the names of the calls without their "dbf_" ("createtable", "createindex",
// "cleartable", "insert", "update", "dropindex", "droptable") separated by
// blanks, a "!" after each call an armed fault made fail. Past 16 KiB of text
// the calls are counted but not named, and " ..." ends the text. Returns the
// number of calls logged; `out` may be null when only that is wanted.
DBFAST_EXPORT int64_t dbf_calllog(char* out, int64_t size);

// How many of the logged calls an armed fault made fail.
DBFAST_EXPORT int64_t dbf_calllog_faults(void);

#ifdef __cplusplus
}
#endif

#endif  // DBFAST_DBFAST_FAULTS_H_
