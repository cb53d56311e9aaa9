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

// Disarms every operation.
DBFAST_EXPORT void dbf_clearfaults(void);

#ifdef __cplusplus
}
#endif

#endif  // DBFAST_DBFAST_FAULTS_H_
