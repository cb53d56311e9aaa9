// The store's side of fault injection (see dbfast_faults.h).
//
// Each C call of an operation that can fail asks fault_take(op) once on entry;
// when it answers true the call fails where running out of memory would make
// it fail. A select that finds nothing asks loose_select for the row that a
// store matching keys loosely would find. In the released build fault_take is
// a constant false, loose_select a constant kNoRef, and the checks compile
// away.

#ifndef DBFAST_FAULTS_H_
#define DBFAST_FAULTS_H_

#include "dbfast_faults.h"
#include "table.h"

namespace dbfast {

struct HashIndex;

// Calls that cannot fail are logged through call_log; fault_take logs the
// others, so that each call is logged once, on entry. loose_select answers
// with the reference of the row dbf_setloosekey lets a select find, or kNoRef.
#if defined(DBFAST_FAULT_INJECTION) && DBFAST_FAULT_INJECTION
constexpr bool kLooseSelects = true;
bool fault_take(int op);
void call_log(const char* name);
uint32_t loose_select(const HashIndex* index, const uint8_t* row);
#else
constexpr bool kLooseSelects = false;
inline bool fault_take(int) {
  return false;
}
inline void call_log(const char*) {}
inline uint32_t loose_select(const HashIndex*, const uint8_t*) {
  return kNoRef;
}
#endif

}  // namespace dbfast

#endif  // DBFAST_FAULTS_H_
