// The store's side of fault injection (see dbfast_faults.h).
//
// Each C call of an operation that can fail asks fault_take(op) once on entry;
// when it answers true the call fails where running out of memory would make
// it fail. In the released build fault_take is a constant false and the checks
// compile away.

#ifndef DBFAST_FAULTS_H_
#define DBFAST_FAULTS_H_

#include "dbfast_faults.h"

namespace dbfast {

// Calls that cannot fail are logged through call_log; fault_take logs the
// others, so that each call is logged once, on entry.
#if defined(DBFAST_FAULT_INJECTION) && DBFAST_FAULT_INJECTION
bool fault_take(int op);
void call_log(const char* name);
#else
inline bool fault_take(int) {
  return false;
}
inline void call_log(const char*) {}
#endif

}  // namespace dbfast

#endif  // DBFAST_FAULTS_H_
